// The measurements window's exports: the shown curves and a rise-and-drop event as text tables, the
// graph as a bitmap file and on the printer.
#include "FileReplace.h"
#include "PxgraphClass.h"
#include "area.h"
#include "main.h"
#include "measures/MeasureTables.h"

// The dialogs are created with this form as their owner, and the overwrite prompt makes the user
// confirm before an existing file is replaced.
void TAreaForm::ConnectExports() {
    SaveDlg = new TSaveDialog(this);
    SaveDlg->Title = "Save Data as TXT file ";
    SaveDlg->DefaultExt = ".txt";
    SaveDlg->Filter = "Data as txt|*.txt";
    SaveDlg->Options = TOpenOptions(ofOverwritePrompt);
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    SaveBmpDlg->Options = ofOverwritePrompt | ofHideReadOnly;
}

namespace {
// The table replaces the chosen file only once it is written whole.
void WriteTable(const String& path, const std::string& text, const char* openFailed) {
    px::FileReplacer out;
    // If the file cannot be opened, the caller's message is shown and nothing is written. A failed
    // write or commit shows one shared message instead.
    if (out.Open(path) != px::ReplaceStatus::Ok) {
        ShowMessage(openFailed);
        return;
    }
    if (!out.Write(text.data(), text.size()) || out.Commit() != px::ReplaceStatus::Ok)
        ShowMessage("File Writing Error");
}
}   // namespace

void TAreaForm::SaveTXTClick(TObject*) {
    if (!SaveDlg->Execute()) return;
    const TPxgraph& g = *Pxgraph;
    CurveTableView v;
    // Each row is paired with its graph's show flag, so the table builder can tell which curves
    // are on screen.
    for (int r = 0; r < kAreaRows; ++r) {
        v.rows[r] = data[r];
        v.shown[r] = g.graphAttr[r].show;
    }
    v.points = kAreaPoints;
    v.lastXval = g.lastXval;
    v.firstXaxVal = g.firstXaxVal;
    v.lastXaxVal = g.lastXaxVal;
    v.numOfGraphs = g.numOfGraphs;
    WriteTable(SaveDlg->FileName, CurveTableText(MainForm->filename, g.Note0, v), "Can not open file for writing TXT");
}

void TAreaForm::SaveEventTXTClick(TObject*) {
    // The export is refused unless both the Intensity and RiseDrop modes are checked. In that case
    // no dialog opens.
    if (!ShowIntens->Checked || !RiseDrop->Checked) {
        ShowMessage("Wrong mode -> Check Intensity and RiseDrop");
        return;
    }
    if (!SaveDlg->Execute()) return;
    const TPxgraph& g = *Pxgraph;
    EventTableView v;
    // Rows 0, 2, 3 and 4 go out as time, green, fit and red. The length is clamped to
    // 0..kAreaPoints, so a bad recLen cannot reach past the rows.
    v.time = data[0];
    v.green = data[2];
    v.fit = data[3];
    v.red = data[4];
    v.recLen = std::clamp(recLen, 0, kAreaPoints);
    v.firstIndex = firstIndex;
    v.lastIndex = lastIndex;
    v.dT = MainForm->dT;
    WriteTable(SaveDlg->FileName, EventTableText(MainForm->filename, g.Note0, g.Note1, g.Note2, v),
               "Can not open TXT file");
}

void TAreaForm::SaveBmpClick(TObject*) {
    if (!SaveBmpDlg->Execute()) return;
    // The graph's bitmap is saved as it stands, and a cancelled dialog writes nothing.
    Pxgraph->Bmp->SaveToFile(SaveBmpDlg->FileName);
}

void TAreaForm::PrintClick(TObject*) { MainForm->PrintBmp(Pxgraph->Bmp); }
