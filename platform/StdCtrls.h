// Standard controls: labels, edits, buttons, check boxes, combo boxes, group boxes and scroll bars.
// No toolkit header is included here.
#pragma once

#include "Controls.h"

class TLabel : public TControl {
public:
    explicit TLabel(TComponent* AOwner);
    PX_PROPERTY(TLabel, String, Caption)
    bool AutoSize = true;
    bool Transparent = false;

private:
    String caption_;
};

class TEdit : public TWinControl {
public:
    explicit TEdit(TComponent* AOwner);
    PX_PROPERTY(TEdit, String, Text)
    PX_PROPERTY(TEdit, bool, ReadOnly)
    PX_PROPERTY(TEdit, int, MaxLength)
    TNotifyEvent OnChange;   // after every change of Text, by the user or the program
    void SelectAll();
    void Clear() { Text = ""; }

private:
    bool readOnly_ = false;
    int maxLength_ = 0;
};

enum TCheckBoxState { cbUnchecked, cbChecked, cbGrayed };

// OnClick runs whenever Checked changes, by the user or the program.
class TCheckBox : public TWinControl {
public:
    explicit TCheckBox(TComponent* AOwner);
    PX_PROPERTY(TCheckBox, String, Caption)
    PX_PROPERTY(TCheckBox, bool, Checked)
    void Click() override;   // toggles Checked (OnClick runs through the change)
private:
    bool checked_ = false;
    bool syncing_ = false;
};

class TRadioButton : public TWinControl {
public:
    explicit TRadioButton(TComponent* AOwner);
    PX_PROPERTY(TRadioButton, String, Caption)
    PX_PROPERTY(TRadioButton, bool, Checked)
    void Click() override;

private:
    bool checked_ = false;
};

// A push button. Clicking sets the form's ModalResult to the button's (before OnClick runs); Default
// buttons answer Enter and Cancel buttons Esc when the key handlers leave the key.
class TButton : public TWinControl {
public:
    explicit TButton(TComponent* AOwner);
    PX_PROPERTY(TButton, String, Caption)
    TModalResult ModalResult = mrNone;
    bool Default = false;
    bool Cancel = false;
    void Click() override;
};

enum TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry, bkIgnore, bkAll };
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* AOwner) : TButton(AOwner) {}
    PX_PROPERTY(TBitBtn, TBitBtnKind, Kind)   // sets caption, ModalResult, Default/Cancel as the original
private:
    TBitBtnKind kind_ = bkCustom;
};

enum TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* AOwner);
    ~TComboBox() override;
    TStrings* const Items;
    PX_PROPERTY(TComboBox, int, ItemIndex)
    PX_PROPERTY(TComboBox, String, Text)
    PX_PROPERTY(TComboBox, TComboBoxStyle, Style)
    int DropDownCount = 8;
    TNotifyEvent OnChange;   // the user picked an item or edited the text (not on changes from code)
    TNotifyEvent OnSelect;
    struct Impl;

private:
    void Reload();
    TComboBoxStyle style_ = csDropDown;
    bool loading_ = false;
};

class TGroupBox : public TWinControl {
public:
    explicit TGroupBox(TComponent* AOwner);
    PX_PROPERTY(TGroupBox, String, Caption)
    QWidget* ClientWidget() const override { return widget_; }
};

enum TScrollBarKind { sbHorizontal, sbVertical };

// Scroll bar with the original's range rules: the user can reach positions Min .. Max - PageSize + 1;
// code may set any position in Min .. Max (clamped). OnChange runs at once whenever Position changes,
// from the user or from code.
class TScrollBar : public TWinControl {
public:
    explicit TScrollBar(TComponent* AOwner);
    PX_PROPERTY(TScrollBar, TScrollBarKind, Kind)
    PX_PROPERTY(TScrollBar, int, Min)
    PX_PROPERTY(TScrollBar, int, Max)
    PX_PROPERTY(TScrollBar, int, PageSize)
    PX_PROPERTY(TScrollBar, int, Position)
    PX_PROPERTY(TScrollBar, int, SmallChange)
    PX_PROPERTY(TScrollBar, int, LargeChange)
    void SetParams(int position, int min, int max);
    int MaxUserPosition() const;   // Max - PageSize + 1 (at least Min)
    TNotifyEvent OnChange;
    struct Impl;

private:
    friend struct px::test::Access;
    void Sync();
    void ChangePosition(int p);
    TScrollBarKind kind_ = sbHorizontal;
    int min_ = 0, max_ = 100, page_ = 0, pos_ = 0, small_ = 1, large_ = 1;
    bool syncing_ = false;
};
