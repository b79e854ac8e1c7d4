#include "LUTset.h"

#include "main.h"

TLUTform* LUTform = nullptr;

TLUTform::TLUTform(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan-LUT (Thr=" + IntToStr(MainForm ? MainForm->thresh : 0) + ")";
    HelpContext = 10047;
    Hint = "Use +,-, arrow keys and mouse wheel";
    FormStyle = fsStayOnTop;
    BorderStyle = bsToolWindow;
    BorderIcons = TBorderIcons(biSystemMenu);
    OnActivate = Handler(this, &TLUTform::FormActivate);
    OnClose = Handler(this, &TLUTform::FormClose);
    OnPaint = Handler(this, &TLUTform::FormPaint);
}

void TLUTform::RefreshLUT() {}
void TLUTform::PlotPal() {}
void TLUTform::FormPaint(TObject*) {}
void TLUTform::FormActivate(TObject*) { MainForm->activeLUT = true; }
void TLUTform::FormClose(TObject*, TCloseAction&) { MainForm->activeLUT = false; }
