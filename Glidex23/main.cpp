#include "main.h"

TMainForm* MainForm = nullptr;

TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Glidex Statistics";
    Left = 126;
    Top = 142;
    ClientWidth = 778;
    ClientHeight = 405;
    Font->Name = "MS Sans Serif";
    Font->Size = 8;
    StatBar = new TStatusBar(this);
    StatBar->Height = 24;
    StatBar->Panels->Add()->Width = 500;
}
