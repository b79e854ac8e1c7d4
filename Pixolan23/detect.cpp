#include "detect.h"

#include "main.h"

TDetectForm* DetectForm = nullptr;

TDetectForm::TDetectForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Single Fluorophore Detection (SFDA)";
    HelpContext = 10076;
    FormStyle = fsStayOnTop;
    BorderIcons = TBorderIcons(biSystemMenu);
    MainMenu = new TMainMenu(this);
    TMenuItem* show = MainMenu->Items->AddItem("Show");
    ShowCrosses = show->AddItem("Show Crosses");
    ShowPtest = show->AddItem("Show P-test");
    TMenuItem* set = MainMenu->Items->AddItem("Settings");
    WindLen = set->AddItem("Window=10fr");
    Menu = MainMenu;
    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 50;
    // The main window is made before this one and reads these flags.
    if (MainForm) MainForm->intTracing = false;
    OnClose = Handler(this, &TDetectForm::FormClose);
}

void TDetectForm::AllocBuf() {
    MainForm->detecting = false;
    MainForm->intTracing = false;
}

void TDetectForm::DetectPixs() {}
void TDetectForm::CollectPixs() {}
void TDetectForm::ShowRes() {}

void TDetectForm::StartTrClick(TObject* Sender) {
    MainForm->intTracing = false;
    MainForm->detecting = true;
    MainForm->PlayClick(Sender);
}

void TDetectForm::CollectClick(TObject* Sender) {
    MainForm->intTracing = true;
    MainForm->PlayClick(Sender);
}

void TDetectForm::GraphOut() {}
void TDetectForm::EnlargeROI(ROI, WORD*) {}
void TDetectForm::CentreRound(ROI, WORD*) {}

void TDetectForm::FormClose(TObject*, TCloseAction&) {
    MainForm->intTracing = false;
    MainForm->detecting = false;
    MainForm->detectOpen = false;
    MainForm->CrossTimer->Enabled = false;
    MainForm->Spoting->Enabled = true;
    MainForm->Detecting->Enabled = true;
}
