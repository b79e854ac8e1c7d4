// The frame readers of the main window: the stored frame through the filter pipeline into the
// processed frame, then palette growth, status bar, tracking-window geometry and track bar.
#include "main.h"
#include "spot.h"

// The menu checks and the window's filter parameters are collected anew for every read, so a
// toggled filter takes effect at the next ReadFrame or ReadREDframe.
pxfilt::PipelineOptions TMainForm::FilterOptions() {
    pxfilt::PipelineOptions o;
    o.BooleanMask = BooleanMask->Checked;
    o.SubtractMask = SubtractMask->Checked;
    o.Equalizer = Equalizer->Checked;
    o.RatioMask = RatioMask->Checked;
    o.SubtractRunAv = SubtractRunAv->Checked;
    o.SubtractRedCT = SubtractRedCT->Checked;
    o.DeZeroing = DeZeroing->Checked;
    o.SpatMed3 = SpatMed3->Checked;
    o.SpatMed5 = SpatMed5->Checked;
    o.Smoothing = Smoothing->Checked;
    o.Sharpening = Sharpening->Checked;
    o.Sobel = Sobel->Checked;
    o.SubtractLocalBackground = SubtractLocalBackground->Checked;
    o.SubtrPrevFrame = SubtrPrevFrame->Checked;
    o.RunningSum = RunningSum->Checked;
    o.RunningAverage = RunningAverage->Checked;
    o.NLAccumulator = NLAccumulator->Checked;
    // While the Med menu item is disabled, the temporal filter size is passed as 0.
    o.tempFilterSize = Med->Enabled ? tempFilterSize : 0;
    o.SDimON = SDimON->Checked;
    o.SDnum = SDnum;
    o.RedON = RedON->Checked;
    o.SubtractGreen = SubtractGreen->Checked;
    o.crossTalk = crossTalk;
    o.sharpStrength = sharpStrength;
    o.localBkgrRad = localBkgrRad;
    o.runningNum = runningNum;
    return o;
}

bool TMainForm::ReadFrame(WORD* buffer) {
    if (!buffer) buffer = greenOutBuf.get();
    // The call returns false without touching any state when there is no buffer or no pipeline,
    // when frNum lies outside 0 .. maxFrNum - 1, or when that frame is not loaded.
    if (!buffer || !pipe || frNum < 0 || frNum >= maxFrNum || !greenBuf[frNum]) return false;

    // An edit's header gives way to the stored one: the frame is read as it is stored.
    if (const auto it = storedPrm.find(frNum); it != storedPrm.end()) {
        // The saved header is erased after it is put back, so each edit is undone only once.
        prm[frNum] = it->second;
        storedPrm.erase(it);
    }
    pxfilt::FrameInputs in;
    in.frNum = frNum;
    in.maskLoaded = maskLoaded;
    in.maskBuf = maskBuf.get();
    in.equalizerBuf = equalizerBuf.get();
    in.maskSize = maskSize;
    in.redLoaded = redLoaded;
    in.redOutBuf = redOutBuf.get();
    in.redXYsz = redXYsz;
    // The red output handed in is whatever the last ReadREDframe left there.
    in.greenSum = greenSum.get();
    // A refused frame changes nothing: the previous frame and its geometry stay.
    const pxfilt::PipelineResult r =
        pxfilt::RunPipeline(FilterOptions(), *pipe, in, greenBuf[frNum].get(), prm[frNum], buffer);
    if (!r.ok()) {
        // PassBox gathers the status text while a message pass is open, instead of showing one box
        // per refused frame.
        PassBox(pxfilt::PipelineStatusText(r.status));
        return false;
    }
    sizeX = r.sizeX;
    sizeY = r.sizeY;
    sizeXY = r.sizeXY;

    // The palette only grows. For example, palSize 4096 and a frame needing 65536 levels refill it
    // at 65536; a later, smaller frame keeps 65536.
    if (palSize < r.paletteLevels) {
        palSize = r.paletteLevels;
        SetPal(pal, palSize, palType);
    }
    StBar->Panels->Items[2]->Text = IntToStr(frNum);
    StBar->Panels->Items[3]->Text = FloatToStr(r.frameTimeS) + "s";
    StBar->Repaint();
    Application->ProcessMessages();   // lets Esc reach a running frame loop

    SpotForm->sizeX = sizeX;
    SpotForm->sizeY = sizeY;
    SpotForm->scaleUm = r.umPerPixel;
    // The flag is held only while the reader sets the track bar's position.
    readerMovesBar = true;
    FrameTrackBar->Position = frNum;
    readerMovesBar = false;
    return true;
}

bool TMainForm::ReadREDframe(WORD* buffer) {
    if (!buffer) buffer = redOutBuf.get();
    // The index is checked against maxRedNum, the red record's own frame count.
    if (!buffer || !pipe || !redLoaded || frNum < 0 || frNum >= maxRedNum || !redBuf[frNum]) return false;
    // The previous red frame is passed with its pixel count, so the chain knows the earlier
    // geometry. The count stays 0 for frame 0 or for an invalid header. A 512 x 256 header gives
    // 131072.
    const WORD* previous = frNum > 0 ? redBuf[frNum - 1].get() : nullptr;
    int previousPixels = 0;   // of the previous red frame's geometry
    if (previous) {
        const pxv::FrameGeometry g = pxv::FrameGeometryOf(redPrm[frNum - 1]);
        if (g.ok()) previousPixels = g.sizeX * g.sizeY;
    }
    const pxfilt::PipelineResult r =
        pxfilt::RunRedChain(FilterOptions(), *pipe, frNum, redBuf[frNum].get(), redPrm[frNum], previous, previousPixels,
                            greenOutBuf.get(), sizeXY, buffer);
    if (!r.ok()) {
        PassBox(pxfilt::PipelineStatusText(r.status));
        return false;
    }
    redXsz = r.sizeX;
    redYsz = r.sizeY;
    redXYsz = r.sizeXY;
    return true;
}

void TMainForm::SDimONClick(TObject*) {
    SDimON->Checked = !SDimON->Checked;
    pipe->RestartSd();
    // On allocation failure the SD menu is disabled and the check is cleared again.
    if (!pipe->AllocateSdRing()) {
        ShowMessage("Can not allocate memory for SD buffers");
        SDimaging->Enabled = false;
        SDimON->Checked = false;
        return;
    }
    SDimaging->Caption = SDimON->Checked ? "SDimagingON" : "SDimagingOFF";
}
