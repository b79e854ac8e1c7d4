// Track window: one track of the main window's table at a time.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"

class TGraphForm : public TForm {
public:
    explicit TGraphForm(TComponent* Owner);

    TStatusBar* StBar;
};
extern TGraphForm* GraphForm;
