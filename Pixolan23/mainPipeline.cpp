// The frame pipeline. For now the stored frame is taken unfiltered.
#include <algorithm>

#include "main.h"
#include "spot.h"

void TMainForm::ReadFrame() {
    if (frNum < 0 || frNum >= maxFrNum || !greenBuf[frNum]) return;
    PRM& h = prm[frNum];
    h = pxv::ToPixelCountForm(h);
    sizeX = h.width;
    sizeY = h.height;
    sizeXY = sizeX * sizeY;
    const int n = std::clamp(h.frSize, 0, kFramePixels);
    std::copy(greenBuf[frNum].get(), greenBuf[frNum].get() + n, greenOutBuf.get());
    SpotForm->sizeX = sizeX;
    SpotForm->sizeY = sizeY;
    SpotForm->scaleUm = h.X_nm_pix * 0.001;
    StBar->Panels->Items[2]->Text = IntToStr(frNum);
    StBar->Panels->Items[3]->Text = FloatToStr(time[frNum]) + " s";
    FrameTrackBar->Position = frNum;
}
