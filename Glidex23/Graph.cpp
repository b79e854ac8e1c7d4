#include "Graph.h"

TGraphForm* GraphForm = nullptr;

TGraphForm::TGraphForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Glidex - Graph";
    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 50;
}
