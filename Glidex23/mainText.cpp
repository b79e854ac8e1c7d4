// Text commands: the one-track text import and the point tables of the good tracks.
#include "main.h"

#include "SysUtils.h"
#include "tracks/TextTracks.h"

#include <cstdio>

void TMainForm::OpenXYtxtClick(TObject*) {
    if (!OpenTXTdlg->Execute()) return;
    const String name = OpenTXTdlg->FileName;   // the first file chosen
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f) {
        ShowMessage("File Open Error");
        return;
    }
    const glidex::TextTrack track = glidex::ReadTextTrack(f);
    const bool readOk = !std::ferror(f);
    std::fclose(f);
    if (!readOk) {
        ShowMessage("File Open Error");
        return;
    }
    const bool filled = glidex::FillTextImport(spot, track, dTime, &Random);
    objNum = filled ? 1 + glidex::kSyntheticTracks : 0;
    if (!filled) ShowMessage("Can not allocate memory for SPOT data");
    for (int k = 0; k < objNum; ++k) {
        SPOT& t = spot[k];
        MeasureTrack(t, false);
        for (int p = 0; p < t.len; ++p) t.mob[p] = t.Dlat;
    }
    curSpot = 0;
    CalcDist(spot);
    dualsDone = false;
}

void TMainForm::SaveTXTdata(int mode) {
    if (!SaveDlg->Execute()) return;
    glidex::TextTable out;
    if (!out.Open(SaveDlg->FileName)) {
        ShowMessage("File Writing Error");
        return;
    }
    glidex::TextExportOptions o;
    o.kind = glidex::TextExportKind(mode);
    o.withTime = PutTimeInTXTfile->Checked;
    o.fileTimes = format2022;
    o.dTime_s = dTime;
    if (SaveXYIntColumns->Checked) {
        glidex::WriteTextColumns(out, spot, objNum, o);
    } else {
        int points = glidex::LongestGoodTrack(spot, objNum);
        if (points > glidex::kRowsLayoutPoints) {
            ShowMessage("Tracks are too long -> Data will be truncated");
            points = glidex::kRowsLayoutPoints;
        }
        glidex::WriteTextRows(out, spot, objNum, o, points);
    }
    if (!out.Commit()) ShowMessage("File Writing Error");
}

void TMainForm::SaveXYIntDataClick(TObject*) { SaveTXTdata(0); }
void TMainForm::SaveXYdataClick(TObject*) { SaveTXTdata(1); }
void TMainForm::SaveIntensityDataClick(TObject*) { SaveTXTdata(2); }

void TMainForm::SaveXYIntColumnsClick(TObject*) { SaveXYIntColumns->Checked = !SaveXYIntColumns->Checked; }
void TMainForm::PutTimeInTXTfileClick(TObject*) { PutTimeInTXTfile->Checked = !PutTimeInTXTfile->Checked; }

void TMainForm::SaveMSDdTClick(TObject*) {}
void TMainForm::SaveDlatVersIntClick(TObject*) {}
void TMainForm::SaveDlatVerLenClick(TObject*) {}
void TMainForm::SaveStopTimesClick(TObject*) {}
