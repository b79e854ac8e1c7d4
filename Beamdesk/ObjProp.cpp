#include "ObjProp.h"

TPropForm* PropForm = nullptr;

TPropForm::TPropForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Object Properties";
    BorderStyle = bsDialog;
    FormStyle = fsStayOnTop;
}
