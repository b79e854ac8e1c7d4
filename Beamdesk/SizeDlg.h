// The table-dimensions dialog: width and height of the table in whole millimetres.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"

class TSizeForm : public TForm {
public:
    explicit TSizeForm(TComponent* Owner);

    TLabel* Xlab;
    TLabel* Ylab;
    TEdit* Xedit;
    TEdit* Yedit;
    TButton* OKbt;
    TButton* CancelBt;

    int Xsz = 0, Ysz = 0;   // accepted width and height, mm

    void XeditExit(TObject* Sender);
    void YeditExit(TObject* Sender);
    void OKbtClick(TObject* Sender);
    void CancelBtClick(TObject* Sender);

private:
    void CheckField(bool axisX);
};

extern TSizeForm* SizeForm;
