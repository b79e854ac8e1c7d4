// Main window of the track-statistics program: the track table and the two distribution graphs.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* Owner);

    TStatusBar* StatBar;
};
extern TMainForm* MainForm;
