/*
 * Runs the table-dimensions dialog. Each edit is checked when it is left: CheckField parses whole
 * millimetres, asks CheckTableSize about the main window's components and keeps the accepted value
 * in Xsz or Ysz. Only OK copies the accepted values into the main window.
 */
#include "SizeDlg.h"

#include "Dialogs.h"
#include "SysUtils.h"
#include "main.h"
#include "optics/View.h"

TSizeForm* SizeForm = nullptr;

TSizeForm::TSizeForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Table Dimensions";
    BorderStyle = bsDialog;
    FormStyle = fsStayOnTop;
    Position = poDesktopCenter;
    ClientWidth = 163;
    ClientHeight = 111;

    Xlab = new TLabel(this);
    Xlab->Caption = "X size                      mm";
    Xlab->SetBounds(16, 16, 140, 13);
    Ylab = new TLabel(this);
    Ylab->Caption = "Y size                      mm";
    Ylab->SetBounds(16, 48, 140, 13);
    Xedit = new TEdit(this);
    Xedit->SetBounds(56, 12, 65, 21);
    Xedit->TabOrder = 0;
    Xedit->OnExit = Handler(this, &TSizeForm::XeditExit);
    Yedit = new TEdit(this);
    Yedit->SetBounds(56, 44, 65, 21);
    Yedit->TabOrder = 1;
    Yedit->OnExit = Handler(this, &TSizeForm::YeditExit);
    OKbt = new TButton(this);
    OKbt->Caption = "OK";
    OKbt->SetBounds(8, 78, 70, 25);
    OKbt->TabOrder = 2;
    OKbt->OnClick = Handler(this, &TSizeForm::OKbtClick);
    CancelBt = new TButton(this);
    CancelBt->Caption = "Cancel";
    CancelBt->SetBounds(86, 78, 70, 25);
    CancelBt->TabOrder = 3;
    CancelBt->OnClick = Handler(this, &TSizeForm::CancelBtClick);

    // Starts from the main window's current size, truncated to whole mm.
    Xsz = SaturatingTrunc(MainForm->Xsize);
    Ysz = SaturatingTrunc(MainForm->Ysize);
    Xedit->Text = IntToStr(Xsz);
    Yedit->Text = IntToStr(Ysz);
}

void TSizeForm::CheckField(bool axisX) {
    TEdit* edit = axisX ? Xedit : Yedit;
    int& accepted = axisX ? Xsz : Ysz;
    // Text that is not an integer throws before any check, leaving the accepted value as it was.
    const int v = StrToInt(edit->Text);
    switch (optics::CheckTableSize(v, axisX, MainForm->opt, MainForm->last_obj)) {
    case optics::SizeCheck::OutOfRange:
        // On refusal the edit shows the last accepted value again.
        ShowMessage(axisX ? "Wrong X size" : "Wrong Y size");
        edit->Text = IntToStr(accepted);
        return;
    case optics::SizeCheck::ComponentsOutside:
        // Components outside the new size are allowed only after a Yes.
        if (MessageDlg(axisX ? "One of the components is out of X size. Is it OK"
                             : "One of the components is out of Y size. Is it OK",
                       mtConfirmation, mbYesNo, 0) != mrYes) {
            edit->Text = IntToStr(accepted);
            return;
        }
        break;
    case optics::SizeCheck::Ok: break;
    }
    accepted = v;
}

void TSizeForm::XeditExit(TObject*) { CheckField(true); }

void TSizeForm::YeditExit(TObject*) { CheckField(false); }

void TSizeForm::OKbtClick(TObject*) {
    // Both fields are checked again so their current texts count. A refused one falls back to its
    // last accepted value before the copy.
    CheckField(true);
    CheckField(false);
    MainForm->Xsize = Xsz;
    MainForm->Ysize = Ysz;
    ModalResult = mrOk;
}

void TSizeForm::CancelBtClick(TObject*) { ModalResult = mrCancel; }
