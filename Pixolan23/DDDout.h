// The 3-D relief window.
#pragma once

#include "Forms.h"

class TDDDform : public TForm {
public:
    explicit TDDDform(TComponent* Owner);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TDDDform* DDDform;
