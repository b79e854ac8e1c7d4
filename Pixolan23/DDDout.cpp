#include "DDDout.h"

#include "main.h"

TDDDform* DDDform = nullptr;

TDDDform::TDDDform(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - 3D image";
    FormStyle = fsStayOnTop;
    SetClientSize(423, 352);
    OnClose = Handler(this, &TDDDform::FormClose);
}

void TDDDform::FormClose(TObject*, TCloseAction&) { MainForm->DDDoutput->Enabled = true; }
