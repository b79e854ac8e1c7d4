// The measurements window: time courses of the region statistics and of the analysis windows.
#pragma once

#include "Forms.h"
#include "Menus.h"

class TAreaForm : public TForm {
public:
    explicit TAreaForm(TComponent* Owner);

    TMainMenu* MainMenu;
    TMenuItem *Show1ver2, *MSDver_dT, *ShowIntens, *TrackBead;
    int firstSelected = 0, lastSelected = 0;   // frames

    void SetData();
    void FormPaint(TObject* Sender);
    void ShowXYClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TAreaForm* AreaForm;
