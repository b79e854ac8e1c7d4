// Opening a record: the whole file is read into the record store with its checks and warnings.
#include <algorithm>
#include <cstdio>

#include "DDDout.h"
#include "LUTset.h"
#include "OpenFile.h"
#include "area.h"
#include "detect.h"
#include "main.h"
#include "profile.h"
#include "reading/RecordLoad.h"
#include "spot.h"
#include "tracking.h"

void TMainForm::OpenClick(TObject* Sender) {
    recordRead = false;
    OpenDialog->Title = "Open ''PXV'' Data File";
    if (!doManyFiles && !nameGiven) {
        if (!OpenDialog->Execute()) return;
        filename = OpenDialog->FileName;
    }
    nameGiven = false;

    ProfForm->Close();
    AreaForm->Close();
    DDDform->Close();
    if (spotOpen) SpotForm->Close();
    if (tracking) TrackForm->Close();
    if (detectCreated && detectOpen) DetectForm->Close();
    OpenDialog->InitialDir = "";

    // A failed open keeps the previous record; the record menus stay as they were for it.
    px::UniqueFile file = px::OpenFile(filename, "rb");
    if (!file) {
        PassBox("Can not open data file");
        EnableRecordMenus(fileLoaded);
        return;
    }
    const pxv::RecordSlots slots{std::span(greenBuf), std::span(prm), std::span(addPrm),
                                 std::span(greenAver.get(), kFramePixels)};
    // The running frame number, at most every kCountIntervalMs and for the last frame read: painting
    // it for every frame would cost more than the read.
    constexpr DWORD kCountIntervalMs = 50;
    bool countShown = false;
    DWORD countShownAt = 0;
    const pxv::LoadResult res = pxv::LoadRecord(file.get(), slots, [&](int n) {
        const DWORD now = GetTickCount();
        if (countShown && now - countShownAt < kCountIntervalMs) return;
        countShown = true;
        countShownAt = now;
        StBar->Panels->Items[2]->Text = IntToStr(n);
    });
    if (res.frames > 0) StBar->Panels->Items[2]->Text = IntToStr(res.frames - 1);
    file.reset();
    const std::string readMessage = pxv::LoadMessage(res.status);
    if (!readMessage.empty()) PassBox(readMessage);
    if (res.frames == 0) {
        PassBox("No complete frame in data file");
        EnableRecordMenus(fileLoaded);
        return;
    }
    EnableRecordMenus(true);

    storedPrm.clear();   // the headers are the new record's
    maxFrNum = res.frames;
    for (int n = 0; n < maxFrNum; ++n) {
        const float t = pxv::FrameTimeS(prm[n]);
        if (n < kMaxTimes) SpotForm->time[n] = t;
        time[n] = t;
        Carea[0][n] = t;
        Ftime = t;
    }
    const std::span<const float> times(SpotForm->time, static_cast<std::size_t>(std::min(maxFrNum, kMaxTimes)));
    dT = pxv::MeanFrameIntervalS(times);
    const pxv::RecordChecks checks = pxv::CheckRecord(std::span(prm, static_cast<std::size_t>(maxFrNum)), times);
    palSize = checks.palSize;
    for (const std::string& w : pxv::RecordWarnings(checks)) PassNotice(w, 3);
    Tracking->Enabled = !checks.scaleWarning;
    scaleRefused = checks.scaleWarning;

    SetPal(pal, palSize, palType);
    LUTform->RefreshLUT();
    Caption = pxv::RecordCaption(filename, maxFrNum, res.bytesRead);
    fileLoaded = true;
    new_ac = true;

    dr_rect = false;
    profLen = 0;
    // The dynamics curves start again with the record (the table refresh above painted the old frame).
    for (auto* v : {&spot1green, &spot2green, &spot1red, &spot2red}) v->clear();
    StatStBar->Visible = false;
    HscrBar->Position = 0;
    shX = 0;
    VscrBar->Position = 0;
    shY = 0;
    frNum = 0;
    SpotForm->FillActinMasks(curFWHMnm);
    NextFrClick(Sender);
    FrameTrackBar->Min = 0;
    FrameTrackBar->Max = maxFrNum - 1;
    FrameTrackBar->Position = 0;
    // The bar's change event does not fire when its position was already 0.
    if (frNum != 0) {
        frNum = -1;
        NextFrClick(Sender);
    }
    FormResize(Sender);
    Captions();

    const int w = prm[0].width, h = prm[0].height;
    scaleBarX = std::min(scaleBarX, w - 30);
    paletteX = std::min(paletteX, w - 30);
    timeLabX = std::min(timeLabX, w - 30);
    scaleBarY = std::min(scaleBarY, h - 20);
    paletteY = std::min(paletteY, h - 20);
    timeLabY = std::min(timeLabY, h - 20);

    recordRead = true;
    if (doOneFileOnly) DoSPTinFilesClick(Sender);
}
