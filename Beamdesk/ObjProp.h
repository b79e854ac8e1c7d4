// The component-properties dialog (its fields and checks come with component editing).
#pragma once

#include "Forms.h"

class TPropForm : public TForm {
public:
    explicit TPropForm(TComponent* Owner);
};

extern TPropForm* PropForm;
