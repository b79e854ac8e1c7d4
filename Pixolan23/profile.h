// The profile window.
#pragma once

#include "Forms.h"

class TProfForm : public TForm {
public:
    explicit TProfForm(TComponent* Owner);
    void SetData();
    void FormPaint(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TProfForm* ProfForm;
