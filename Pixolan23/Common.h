// The import dialog.
#pragma once

#include "Forms.h"

class TComForm : public TForm {
public:
    explicit TComForm(TComponent* Owner);
    void MakeVisual();
};
extern TComForm* ComForm;
