// Text commands: the one-track text import, the point tables of the good tracks and the per-track
// tables of Dlat, MSD and stops.
#include "main.h"

#include "OpenFile.h"
#include "SysUtils.h"
#include "stats/TrackTables.h"
#include "tracks/TextTracks.h"

#include <cstdio>

// Loads one track from the chosen text file and, when the fill succeeds, leaves objNum at that
// track plus glidex::kSyntheticTracks, each measured and given a per-point mob equal to its Dlat.
void TMainForm::OpenXYtxtClick(TObject*) {
    if (!OpenTXTdlg->Execute()) return;
    const String name = OpenTXTdlg->FileName;   // the first file chosen
    px::UniqueFile f = px::OpenFile(name, "rb");
    if (!f) {
        ShowMessage("File Open Error");
        return;
    }
    const glidex::TextTrack track = glidex::ReadTextTrack(f.get());
    // The stream's error flag must be read while the handle is still held, before f.reset()
    // releases it; a read error discards the parsed track and leaves the old tracks in place.
    const bool readOk = !std::ferror(f.get());
    f.reset();
    if (!readOk) {
        ShowMessage("File Open Error");
        return;
    }
    const bool filled = glidex::FillTextImport(spot, track, dTime, &Random);
    // A failed fill sets objNum to 0, so the loop below measures nothing and CalcDist runs over no
    // tracks.
    objNum = filled ? 1 + glidex::kSyntheticTracks : 0;
    if (!filled) ShowMessage("Can not allocate memory for SPOT data");
    for (int k = 0; k < objNum; ++k) {
        SPOT& t = spot[k];
        MeasureTrack(t, false);
        // MeasureTrack gives one Dlat per track, and every point of that track gets that same
        // value as its mob.
        for (int p = 0; p < t.len; ++p) t.mob[p] = t.Dlat;
    }
    // curSpot goes back to the first track, since the old index may lie beyond the new objNum.
    curSpot = 0;
    dualsDone = false;   // before the views are drawn: they read it
    CalcDist(spot);
}

// mode is cast straight to TextExportKind: the three menu handlers below pass 0 for XY and
// intensity, 1 for XY and 2 for intensity.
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
        // Only the row layout has a length cap: a longest good track above kRowsLayoutPoints is
        // cut to that many points after a warning.
        int points = glidex::LongestGoodTrack(spot, objNum);
        if (points > glidex::kRowsLayoutPoints) {
            ShowMessage("Tracks are too long -> Data will be truncated");
            points = glidex::kRowsLayoutPoints;
        }
        glidex::WriteTextRows(out, spot, objNum, o, points);
    }
    // A file that opened but fails at Commit still reports the writing error.
    if (!out.Commit()) ShowMessage("File Writing Error");
}

void TMainForm::SaveXYIntDataClick(TObject*) { SaveTXTdata(0); }
void TMainForm::SaveXYdataClick(TObject*) { SaveTXTdata(1); }
void TMainForm::SaveIntensityDataClick(TObject*) { SaveTXTdata(2); }

void TMainForm::SaveXYIntColumnsClick(TObject*) { SaveXYIntColumns->Checked = !SaveXYIntColumns->Checked; }
void TMainForm::PutTimeInTXTfileClick(TObject*) { PutTimeInTXTfile->Checked = !PutTimeInTXTfile->Checked; }

// ---------------------------------------------------------------------------------------------
// Per-track tables. Each failure to create or write its file says "File Writing Error".

namespace {

// The save dialog (cancel: nothing), then the table written by `write`.
template <class Write>
void WriteTable(TSaveDialog* dlg, Write write) {
    // The error message covers both a failed Open and a failed Commit; write itself has no way to
    // report failure here.
    if (!dlg->Execute()) return;
    glidex::TextTable out;
    if (out.Open(dlg->FileName)) {
        write(out);
        if (out.Commit()) return;
    }
    ShowMessage("File Writing Error");
}

}   // namespace

void TMainForm::SaveDlatVersIntClick(TObject*) {
    // Without L_ShowDlat checked the command returns silently and no dialog opens.
    if (!L_ShowDlat->Checked) return;
    const auto rows = glidex::IntensityPerDlatClass(spot, objNum, DlatBin);
    // rows are built before the dialog opens; the lambda holds them by reference, which works
    // because WriteTable calls it before this method returns.
    WriteTable(SaveDlg, [&](glidex::TextTable& out) { glidex::WriteIntensityPerDlat(out, rows, DlatBin); });
}

void TMainForm::SaveDlatVerLenClick(TObject*) {
    if (!L_ShowDlat->Checked) return;
    const auto rows = glidex::DlatPerLengthClass(spot, objNum);
    WriteTable(SaveDlg, [&](glidex::TextTable& out) { glidex::WriteDlatPerLength(out, rows); });
}

void TMainForm::SaveMSDdTClick(TObject*) {
    const bool independent = IndependentPairs->Checked;
    WriteTable(SaveDlg, [&](glidex::TextTable& out) { glidex::WriteMsdTable(out, spot, objNum, dTime, independent); });
}

void TMainForm::SaveStopTimesClick(TObject*) {
    // The table is refused only when neither stopping spots are selected nor dual tracking has
    // run.
    if (!StoppingSpots->Checked && !dualsDone) {
        ShowMessage("Select 'Stopping Spots' in 'Settings' first or do dual tracks");
        return;
    }
    WriteTable(SaveDlg, [&](glidex::TextTable& out) { glidex::WriteStopTimes(out, spot, objNum, dTime); });
}
