// Batch single-fluorophore tests: the detection window's whole road (record, "Detect", the rise
// subtracted or added back, "Tracking", the test's mode, spots, statistics table) over a
// multi-selection of records, one table written beside each record.
#include <vector>

#include "batch/BatchNames.h"
#include "detect.h"
#include "main.h"

void TMainForm::BatchStestClick(TObject* Sender) { DoSFDAinFiles(Sender, true); }

void TMainForm::BatchPtestClick(TObject* Sender) { DoSFDAinFiles(Sender, false); }

void TMainForm::DoSFDAinFiles(TObject* Sender, bool sTest) {
    SelectAndRunSfdaBatch(Sender, sTest ? pxbatch::SfdaTest::S : pxbatch::SfdaTest::P);
}

void TMainForm::MStestClick(TObject* Sender) { SelectAndRunSfdaBatch(Sender, pxbatch::SfdaTest::MS); }

void TMainForm::SelectAndRunSfdaBatch(TObject* Sender, pxbatch::SfdaTest test) {
    OpenDialog->Options << ofAllowMultiSelect << ofFileMustExist;
    OpenDialog->Title = test == pxbatch::SfdaTest::MS ? "Select group of ''PXV'' Files for Batch Mode SFDA MS-test"
                                                      : "Select group of ''PXV'' Files for Batch Mode SFDA Analysis";
    if (!OpenDialog->Execute()) {
        OpenDialog->Options >> ofAllowMultiSelect;
        return;
    }
    std::vector<String> records;
    for (int i = 0; i < OpenDialog->Files->Count; ++i) records.push_back(OpenDialog->Files->Strings[i]);
    OpenDialog->Options >> ofAllowMultiSelect;
    cancel = false;
    SfdaBatch(Sender, test, records);
}

void TMainForm::SfdaBatch(TObject* Sender, pxbatch::SfdaTest test, const std::vector<String>& records) {
    using pxbatch::SfdaTest;
    TDetectForm& d = *DetectForm;
    TMessagePass messages("records");   // each message once, when the batch ends, naming its records
    for (const String& record : records) {
        messages.Next(record);
        filename = record;
        doManyFiles = true;
        OpenClick(Sender);
        if (cancel) break;
        if (!recordRead) {   // the reader said why; no pass and no table under its name
            doManyFiles = false;
            continue;
        }
        DetectingClick(Sender);
        if (!d.TablesReady()) {   // the window said which table it could not have; nothing to analyse
            doManyFiles = false;
            continue;
        }
        d.StartTrClick(Sender);
        if (cancel) break;
        if (test == SfdaTest::S) d.SubtrMaxRiseClick(Sender);
        if (test == SfdaTest::P) d.AddMaxRiseClick(Sender);
        d.CollectClick(Sender);
        switch (test) {
        case SfdaTest::S: d.ShowStestClick(Sender); break;
        case SfdaTest::P: d.ShowPtestClick(Sender); break;
        case SfdaTest::MS: d.ShowMStestClick(Sender); break;
        }
        if (test != SfdaTest::MS) d.SpotPixClick(Sender);
        if (cancel) break;
        d.SaveDlg->FileName =
            pxbatch::SfdaTableName(record, test, {d.windLen, d.dropThresh, d.stepThresh, d.pedThresh, d.twoSthresh});
        // The export writes without asking while doManyFiles is set and reports a file it could not
        // write itself (exportFailed); the batch goes on with the next record either way.
        d.SaveTXTClick(Sender);
        if (cancel) break;
        doManyFiles = false;
    }
    doManyFiles = false;
}
