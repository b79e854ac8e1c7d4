// The look-up table window.
#pragma once

#include "Forms.h"

class TLUTform : public TForm {
public:
    explicit TLUTform(TComponent* Owner);
    double shift = 0;   // counts
    double slope = 1.0;
    void RefreshLUT();
    void PlotPal();
    void FormPaint(TObject* Sender);
    void FormActivate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TLUTform* LUTform;
