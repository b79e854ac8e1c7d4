#include "profile.h"

#include "main.h"

TProfForm* ProfForm = nullptr;

TProfForm::TProfForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Profile";
    HelpContext = 10096;
    FormStyle = fsStayOnTop;
    BorderIcons = TBorderIcons(biSystemMenu);
    SetClientSize(422, 308);
    Left = Screen->Width - Width;
    Top = 238;
    OnClose = Handler(this, &TProfForm::FormClose);
    OnPaint = Handler(this, &TProfForm::FormPaint);
}

void TProfForm::SetData() {}
void TProfForm::FormPaint(TObject*) {}
void TProfForm::FormClose(TObject*, TCloseAction&) { MainForm->profOpen = false; }
