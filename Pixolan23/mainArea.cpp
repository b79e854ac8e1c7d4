// The main window's hand-over of Carea to the measurements window.
#include "area.h"
#include "main.h"

void TMainForm::ShowArea() {
    AreaForm->firstSelected = 0;
    AreaForm->lastSelected = 0;
    AreaForm->SetData();
    if (area_open) {
        AreaForm->BringToFront();
        AreaForm->FormPaint(this);
    } else {
        AreaForm->Show();
        area_open = true;
    }
}
