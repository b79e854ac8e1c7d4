// File commands: PXI reading and writing.
#include "main.h"

#include "FileReplace.h"
#include "Graph.h"
#include "SysUtils.h"
#include "stats/TrackFile.h"

#include <algorithm>
#include <vector>

// ---------------------------------------------------------------------------------------------
// PXI files

void TMainForm::OpenFile(bool new_data, const String& fileName) {
    glidex::TrackFileReader file;
    if (!file.Open(fileName)) {
        ShowMessage("Can not open file");
        return;
    }
    if (GraphForm && GraphForm->Visible()) GraphForm->Close();
    Caption = fileName;
    captionSaved_ = false;   // a view's text in the caption gives way to the file
    LeftGraph->Caption = fileName;
    RightGraph->Caption = fileName;
    if (GraphForm) GraphForm->Pxgraph->Caption = fileName;
    useZ = false;
    if (new_data) {
        objNum = 0;
        maxTimeSec = 0;
    }
    format2016 = format2022 = false;

    glidex::TrackSink sink;
    sink.table = spot;
    sink.objNum = &objNum;
    sink.settings = &MeasureSettings();
    sink.msd_um2 = msd;
    sink.dl_um2PerT = Dlat;
    sink.random = &Random;
    const glidex::TrackFileResult r = file.Read(sink);
    format2016 = r.layout == pxi::Layout::L2016;
    format2022 = r.layout == pxi::Layout::L2022;
    if (r.end == glidex::TrackFileEnd::OldFormat) {
        ShowMessage(glidex::TrackFileMessage(r.end));
        return;
    }
    useZ = r.useZ;
    maxTimeSec = std::max(maxTimeSec, r.maxTime_s);
    if (r.end == glidex::TrackFileEnd::Cut) ShowMessage(glidex::CutShortMessage(fileName));
    else if (r.end != glidex::TrackFileEnd::Ok) ShowMessage(glidex::TrackFileMessage(r.end));
    file.Close();
    curSpot = 0;
    dualsDone = false;   // before the views are drawn: they read it
    CalcDist(spot);
}

void TMainForm::OpenNewFileClick(TObject*) {
    if (!OpenDlg->Execute()) return;
    const std::vector<String> files = OpenDlg->Files->Lines();
    for (std::size_t i = 0; i < files.size(); ++i) OpenFile(i == 0, files[i]);
}

void TMainForm::AddDataFileClick(TObject*) {
    if (!OpenDlg->Execute()) return;
    const std::vector<String> files = OpenDlg->Files->Lines();
    for (const String& f : files) OpenFile(false, f);
}

// One 2016 record per good and selected track, written under a temporary name and renamed over the
// target only when every write and the close succeeded: a failure keeps the earlier file.
void TMainForm::SaveDataClick(TObject*) {
    if (objNum == 0) {
        ShowMessage("NULL objects selected");
        return;
    }
    if (!SavePXIdlg->Execute()) return;
    std::vector<char> buffer(std::size_t{1} << 20);   // outlives the stream
    px::FileReplacer out;
    bool ok = out.Open(SavePXIdlg->FileName) == px::ReplaceStatus::Ok;
    if (ok) std::setvbuf(out.File(), buffer.data(), _IOFBF, buffer.size());
    if (ok) ok = glidex::WriteGoodSelected2016(out.File(), spot, objNum) == pxi::Status::Ok;
    if (ok) ok = out.Commit() == px::ReplaceStatus::Ok;
    if (!ok) {
        out.Abort();
        ShowMessage("Can not open file to write data");
    }
}
