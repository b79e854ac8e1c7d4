// Palettes and the status bar.
#include <algorithm>
#include <cstdio>

#include "main.h"
#include "spot.h"

// Painting of the frame comes later; the status bar already follows the current frame.
void TMainForm::FormPaint(TObject*) {
    if (fileLoaded) StBarRefresh();
}

// Linear ramps from black; the multi-colour kinds ramp through grey for now.
void TMainForm::SetPal(int* palette, int size, int kind) {
    if (size < 4) {
        ShowMessage("Pallete set Error");
        return;
    }
    const int n = std::min(size, kPalEntries);
    const float s = 256.0f / static_cast<float>(n);
    int shiftR = -1, shiftG = -1, shiftB = -1;
    switch (kind) {
    case green: shiftG = 8; break;
    case blue: shiftB = 0; break;
    case red: shiftR = 16; break;
    case grey: case redWhite: case blueRed: shiftR = 16; shiftG = 8; shiftB = 0; break;
    default: return;
    }
    for (int i = 0; i < n; ++i) {
        const int v = static_cast<int>(static_cast<float>(i) * s);
        palette[i] = (shiftR >= 0 ? v << shiftR : 0) | (shiftG >= 0 ? v << shiftG : 0) | (shiftB >= 0 ? v : 0);
    }
}

void TMainForm::StBarRefresh() {
    const int n = std::clamp(frNum, 0, kRecordSlots - 1);
    const PRM& h = prm[n];
    const ADD_PRM& a = addPrm[n];
    StBar->Panels->Items[0]->Text = "x0=" + IntToStr(h.left) + ", Width=" + IntToStr(h.width) + ", y0=" +
                                    IntToStr(h.top) + ", Height=" + IntToStr(h.height) + ", " +
                                    IntToStr(static_cast<int>(h.X_nm_pix)) + "X" +
                                    IntToStr(static_cast<int>(h.Y_nm_pix)) + " nm/pix";
    String p1 = "Gain=" + IntToStr(h.gain) + ", Exp=" + IntToStr(h.exposureMs);
    StBar->Panels->Items[1]->Width = 250;
    if (h.params & prmIllumTimeValid) {
        StBar->Panels->Items[1]->Width = 350;
        p1 += "ms, IllumTm=" + IntToStr(static_cast<int>(h.illumTime));
    }
    p1 += " ms, " + IntToStr(h.bitsPix) + " bit/pix";
    StBar->Panels->Items[1]->Text = p1;
    String p4 = "T=" + FloatToStr(h.temperature / 10.0) + "oC, ";
    p4 += (h.params & prmLaser1On) ? "Las1-ON, " : "Las1OFF, ";
    p4 += (h.params & prmLaser2On) ? "Las2-ON, " : "Las2OFF, ";
    p4 += (h.params & prmLampOn) ? "Lamp-ON, " : "LampOFF, ";
    if (h.addInfo == 1)
        p4 += ", StX=" + IntToStr(a.stageXnm) + "nm, StY=" + IntToStr(a.stageYnm) + "nm, Focus=" +
              IntToStr(a.focusZnm) + "nm, TIR=" + FloatToStr(a.TIRangle) + "deg, Zoom=" + FloatToStr(a.BeamZoom);
    StBar->Panels->Items[4]->Text = p4;
}

// Reads the settings file; at start (readDefault) a missing "Pixolan.ini" is skipped silently.
void TMainForm::ReadSettingsFileClick(TObject*) {
    if (readDefault) {
        readDefault = false;
        if (!FileExists("Pixolan.ini")) return;
    }
}

void TMainForm::DoSPTinFilesClick(TObject*) {}
void TMainForm::Area() {}
void TMainForm::BuildAveragedSpot() {}
