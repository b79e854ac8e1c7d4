// The detection window's files: the statistics table (or the step tables of a batch multi-step
// test), the distributions, the traces and the picture of one graph. The tables are composed in
// sfda/DetectText and written through a file that replaces its target only when complete.
#include <algorithm>

#include "PxgraphClass.h"
#include "detect.h"
#include "main.h"
#include "spot.h"
#include "sfda/DetectText.h"

namespace {

// Writes one table to path. A file that cannot be created shows "Can not open file for writing", a
// failed write or close "File Writing Error"; false then.
template <class Compose>
bool WriteTable(const String& path, Compose&& compose) {
    pxwrite::TextOut out;
    if (!out.Open(path)) {
        PassBox("Can not open file for writing");
        return false;
    }
    compose(out);
    if (!out.Commit()) {
        PassBox("File Writing Error");
        return false;
    }
    return true;
}

}   // namespace

void TDetectForm::SaveTXTClick(TObject*) {
    exportFailed = false;
    const int n = ObjectCount();
    if (n < 1 || !obj) return;
    const bool batch = MainForm->doManyFiles;
    if (batch && ShowMStest->Checked && SaveStepsSeparately->Checked) {
        for (int k = 1; k <= numOfSteps && !exportFailed; ++k) SaveMultiSteps(k);
        return;
    }
    if (!batch && !SaveDlg->Execute()) return;
    const bool pTest = ShowPtest->Checked;
    exportFailed =
        !WriteTable(SaveDlg->FileName, [&](pxwrite::TextOut& out) { pxsfda::StatisticsText(obj, n, pTest, out); });
}

void TDetectForm::SaveMultiSteps(int n) {
    exportFailed = false;
    SaveDlg->FileName = pxsfda::StepFileName(SaveDlg->FileName, n);
    const int spots = std::clamp(collected_spots, 0, pxsfda::kSpotsInit);
    exportFailed = !WriteTable(SaveDlg->FileName, [&](pxwrite::TextOut& out) {
        pxsfda::StepText(obj, obj ? spots : 0, n, time, int(std::size(time)), out);
    });
}

void TDetectForm::SaveTmDistAsTXTClick(TObject*) {
    exportFailed = false;
    if (!SaveDlg->Execute()) return;
    exportFailed = !WriteTable(SaveDlg->FileName, [&](pxwrite::TextOut& out) {
        pxsfda::DistributionsText(tmDist, PxgraphTm->lastXval, PxgraphTm->numOfGraphs, intDist, PxgraphInt->lastXval,
                                  PxgraphInt->numOfGraphs, out);
    });
}

void TDetectForm::SaveXYIntDataClick(TObject*) {
    exportFailed = false;
    const int n = ObjectCount();
    if (n < 1 || !obj) return;
    if (!SaveDlg->Execute()) return;
    const int frames = std::clamp(maxFrNum, 0, std::min(kMaxTimes, pxsfda::kMaxFrames));
    static const float noTimes[pxsfda::kMaxFrames] = {};
    const float* times = SpotForm ? SpotForm->time : noTimes;
    exportFailed =
        !WriteTable(SaveDlg->FileName, [&](pxwrite::TextOut& out) { pxsfda::TracesText(obj, n, frames, times, out); });
}

void TDetectForm::SaveAsBmpClick(TObject*) {
    exportFailed = false;
    TPxgraph& g = Xpos < ClientWidth / 2 ? *PxgraphInt : *PxgraphTm;
    if (!SaveBmpDlg->Execute()) return;
    if (!g.Bmp) return;
    exportFailed = true;   // until the picture is written (a failure raises the platform's error)
    g.Bmp->SaveToFile(SaveBmpDlg->FileName);
    exportFailed = false;
}
