#include "Common.h"

TComForm* ComForm = nullptr;

TComForm::TComForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan";
    HelpContext = 10025;
    BorderStyle = bsDialog;
    BorderIcons = TBorderIcons(biSystemMenu);
    FormStyle = fsStayOnTop;
    Position = poScreenCenter;
}

void TComForm::MakeVisual() {}
