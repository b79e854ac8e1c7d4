// The component-properties dialog: edits a working copy of the selected component, checks each
// number when its field is left (all of them on Enter) and writes the copy back on Apply or OK.
#pragma once

#include "Forms.h"
#include "StdCtrls.h"
#include "optics/Editing.h"

class TPropForm : public TForm {
public:
    explicit TPropForm(TComponent* Owner);

    TLabel* TypeLab;
    TLabel *XLab, *YLab;
    TEdit *XEdit, *YEdit;
    TLabel* DiamLab;
    TEdit* DiamEdit;
    TLabel* AngleLab;
    TEdit* AngleEdit;
    TLabel* FocusLab;
    TEdit* FocusEdit;
    TLabel* ApertLab;
    TEdit* ApertEdit;
    TLabel* WaveLab;
    TEdit* WaveEdit;
    TButton *OKBt, *CancelBt, *ApplyBt;
    TEdit* NumEdit;
    TLabel* NumLab;
    TCheckBox* GridBox;

    OPTICAL_COMPONENT obj{};   // working copy
    int target = -1;           // slot of MainForm->opt being edited; -1: bound to none

    void FormCreate(TObject* Sender);
    void XEditExit(TObject* Sender);
    void YEditExit(TObject* Sender);
    void DiamEditExit(TObject* Sender);
    void AngleEditExit(TObject* Sender);
    void FocusEditExit(TObject* Sender);
    void ApertEditExit(TObject* Sender);
    void WaveEditExit(TObject* Sender);
    void NumEditExit(TObject* Sender);
    void GridBoxClick(TObject* Sender);
    void ApplyBtClick(TObject* Sender);
    void OKBtClick(TObject* Sender);
    void CancelBtClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

private:
    // Reads a field, refuses it with a message or stores it in the working copy.
    void Validate(optics::PropField f);
    TEdit* EditOf(optics::PropField f) const;
    String WorkingText(optics::PropField f) const;
    void WriteBack();
};

extern TPropForm* PropForm;
