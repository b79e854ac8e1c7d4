#include "area.h"

#include "main.h"

TAreaForm* AreaForm = nullptr;

TAreaForm::TAreaForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Measurements and Statistics";
    FormStyle = fsStayOnTop;
    MainMenu = new TMainMenu(this);
    TMenuItem* show = MainMenu->Items->AddItem("Show");
    Show1ver2 = show->AddItem("1 vs 2");
    MSDver_dT = show->AddItem("MSD vs dT");
    ShowIntens = show->AddItem("Intensity");
    TrackBead = show->AddItem("Track Bead");
    Menu = MainMenu;
    OnClose = Handler(this, &TAreaForm::FormClose);
    OnPaint = Handler(this, &TAreaForm::FormPaint);
}

void TAreaForm::SetData() {}
void TAreaForm::FormPaint(TObject*) {}
void TAreaForm::ShowXYClick(TObject*) {}

void TAreaForm::FormClose(TObject*, TCloseAction&) { MainForm->area_open = false; }
