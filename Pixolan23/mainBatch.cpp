// Unattended tracking: the whole tracking road (record, detection pass with linking, tracking pass,
// gap linking, PXI file) over a multi-selection of records, or once on the record named on the
// command line, after which the program ends.
#include <cstdio>
#include <string>
#include <vector>

#include "PxiFile.h"
#include "area.h"
#include "batch/BatchNames.h"
#include "main.h"
#include "spot.h"

namespace {

// Tracks that a PXI file holds (heads only), -1 when it cannot be read.
long long TracksInFile(const std::string& path) {
    pxi::ReadOptions heads;
    heads.maxPoints = 0;
    const pxi::ReadResult r = pxi::ReadFile(path, heads);
    if (r.report.status == pxi::Status::Empty) return 0;
    if (pxi::IsRefused(r.report.status)) return -1;
    return static_cast<long long>(r.tracks.size());
}

// A record whose tracking found no track: on standard error, and on the image when somebody sees it
// (without a display the on-image message would only print the same line again).
void ReportNoTracks(const String& record) {
    const String text = record + ": " + pxbatch::kNoTracksText;
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (ScreenSeen()) MainForm->DisplayMessage(text, 2);
}

}   // namespace

void TMainForm::DoSPTinFilesClick(TObject* Sender) {
    const bool commandLine = doOneFileOnly;
    OpenDialog->Options << ofAllowMultiSelect << ofFileMustExist;
    OpenDialog->Title = "Select group of ''PXV'' Files for Batch Mode ASPT  Analysis";
    std::vector<String> files;
    if (!commandLine) {
        if (!OpenDialog->Execute()) {
            OpenDialog->Options >> ofAllowMultiSelect;
            return;
        }
        for (int i = 0; i < OpenDialog->Files->Count; ++i) files.push_back(OpenDialog->Files->Strings[i]);
    }
    OpenDialog->Options >> ofAllowMultiSelect;
    cancel = false;

    if (commandLine) {
        // Arguments that were missing or refused keep the current setting.
        if (iR > 0) SpotForm->maxRad = iR;
        if (iL > 0) SpotForm->minTrackLen = iL;
        if (iQ > 0) SpotForm->sensThr = iQ;
        if (iC > 0) SpotForm->clustThr = iC;
        if (iFWHM > 0) {
            curFWHMnm = iFWHM;
            SpotForm->FillActinMasks(curFWHMnm);
        }
        SpotForm->RefreshLabels();
        files.push_back(filename);
    }

    bool written = false;
    {
        // The messages of all records once each, when the batch ends, each naming its records.
        TMessagePass messages("records");
        for (const String& input : files) {
            messages.Next(input);
            if (!commandLine) {
                filename = input;
                doManyFiles = true;
                OpenClick(Sender);
                if (!recordRead) {   // reported by the reader; no pass and no file under its name
                    doManyFiles = false;
                    continue;
                }
            }
            doManyFiles = true;
            if (cancel) break;
            if (scaleRefused) {   // the open said so; no pass and no file under its name
                if (commandLine) PassBox(kNoTrackingScale);
                doManyFiles = false;
                continue;
            }
            SpotingClick(Sender);
            if (!spotOpen) {   // the track tables could not be had: reported, and nothing to track
                doManyFiles = false;
                continue;
            }
            SpotForm->DetectClick(Sender);
            if (cancel) break;
            SpotForm->TrackingClick(Sender);
            const bool link = SpotForm->LinkTracksInBatchMode->Checked;
            if (link) SpotForm->LinkTracksClick(Sender);

            const pxbatch::TrackSettings set{SpotForm->maxRad, SpotForm->minTrackLen, SpotForm->sensThr,
                                             SpotForm->clustThr};
            const pxbatch::OutputNames names = pxbatch::TrackOutputNames(input, set, link, !IsBuildL());
            SpotForm->SaveDlg->FileName = names.txt;
            SpotForm->SaveDataDlg->FileName = names.pxi;
            SpotForm->lastPxiWriteOk = false;
            SpotForm->lastPxiNoTracks = false;
            SpotForm->SavePXIfileClick(Sender);
            // The writer reports its own failures; the batch goes on with the next file.
            if (SpotForm->lastPxiNoTracks) ReportNoTracks(input);
            const long long tracks =
                SpotForm->lastPxiWriteOk && !SpotForm->lastPxiNoTracks ? TracksInFile(names.pxi) : -1;
            if (commandLine && tracks >= 0) {
                written = true;
                std::printf("%s\t%lld\n", names.pxi.c_str(), tracks);
                std::fflush(stdout);
            }
            if (cancel) break;
            doManyFiles = false;
        }
    }
    doManyFiles = false;

    if (commandLine) {
        exitStatus = written ? 0 : 1;
        AreaForm->Close();
        SpotForm->Close();
        Close();
    }
}

void TMainForm::CommandLineRecordNotRead() {
    if (!RunsOffscreen()) return;
    exitStatus = 1;
    Close();
}
