/*
 * Implements the standard controls by attaching one Qt widget each and translating between that
 * widget and the control's own state. Setters push values into the widget, and widget signals come
 * back through the same properties or events, so user and program changes share one path. Flags
 * block re-entry: TCheckBox and TScrollBar set syncing_ while they drive their widget, and
 * TComboBox sets loading_ while it rebuilds or sets its list. Every constructor here calls
 * px::EnsureGuiApp and sets the default size before AttachWidget.
 */
#include "StdCtrls.h"

#include "Forms.h"
#include "QtGlue.h"
#include "QtWindows_p.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <algorithm>

// ---- TLabel ----

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 32;
    height_ = 13;
    AttachWidget(new QLabel);
}

String TLabel::GetCaption() const { return caption_; }
void TLabel::SetCaption(String v) {
    caption_ = std::move(v);
    auto* l = static_cast<QLabel*>(widget_);
    String shown;
    for (size_t i = 0; i < caption_.size(); ++i) {   // '&' marks an accelerator; "&&" is one '&'
        // A '&' followed by another character is dropped and that character kept, so "&File" shows
        // "File" and "a&&b" shows "a&b"; a trailing '&' is shown as is.
        if (caption_[i] == '&' && i + 1 < caption_.size()) {
            ++i;
        }
        shown += caption_[i];
    }
    l->setText(px::QStr(shown));
    // With AutoSize the width follows the text's size hint, while the height can only grow, never
    // dropping below the current height_.
    if (AutoSize) {
        QSize s = l->sizeHint();
        SetBounds(left_, top_, s.width(), std::max(height_, s.height()));
    }
}

// ---- TEdit ----

TEdit::TEdit(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 121;
    height_ = 21;
    Color = clWindow;
    auto* e = new QLineEdit;
    AttachWidget(e);
    // textChanged fires for user typing and for setText alike, which is why OnChange also runs
    // after program changes of Text.
    QObject::connect(e, &QLineEdit::textChanged, [this] {
        SafeCall(this, [this] {
            if (OnChange) OnChange(this);
        });
    });
}

String TEdit::GetText() const { return px::Str(static_cast<QLineEdit*>(widget_)->text()); }
void TEdit::SetText(String v) {
    auto* e = static_cast<QLineEdit*>(widget_);
    QString q = px::QStr(v);
    // Only a different text reaches the widget, so assigning the current text raises no OnChange.
    if (e->text() != q) e->setText(q);   // OnChange through textChanged
}
bool TEdit::GetReadOnly() const { return readOnly_; }
void TEdit::SetReadOnly(bool v) {
    readOnly_ = v;
    static_cast<QLineEdit*>(widget_)->setReadOnly(v);
}
int TEdit::GetMaxLength() const { return maxLength_; }
void TEdit::SetMaxLength(int v) {
    maxLength_ = v;
    // A value of 0 or less means no limit: 32767 is QLineEdit's own default maximum, while
    // maxLength_ keeps the value as given.
    static_cast<QLineEdit*>(widget_)->setMaxLength(v > 0 ? v : 32767);
}
void TEdit::SelectAll() { static_cast<QLineEdit*>(widget_)->selectAll(); }

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 97;
    height_ = 17;
    auto* c = new QCheckBox;
    AttachWidget(c);
    // User toggles go through the Checked property so that OnClick runs; when SetChecked itself
    // drives the widget, syncing_ drops the echoed signal.
    QObject::connect(c, &QCheckBox::toggled, [this](bool on) {
        if (syncing_) return;
        Checked = on;
    });
}

String TCheckBox::GetCaption() const { return px::Str(static_cast<QCheckBox*>(widget_)->text()); }
void TCheckBox::SetCaption(String v) { static_cast<QCheckBox*>(widget_)->setText(px::QStr(v)); }
bool TCheckBox::GetChecked() const { return checked_; }
void TCheckBox::SetChecked(bool v) {
    auto* c = static_cast<QCheckBox*>(widget_);
    // The widget is touched only when it differs; after a user toggle it already shows v, and only
    // checked_ is behind.
    if (c->isChecked() != v) {
        syncing_ = true;
        c->setChecked(v);
        syncing_ = false;
    }
    // Reassigning the current state raises no OnClick.
    if (v == checked_) return;
    checked_ = v;
    TControl::Click();   // the original runs OnClick on every change of state
}
// Toggling through the property makes OnClick run from SetChecked rather than from here.
void TCheckBox::Click() { Checked = !checked_; }

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 113;
    height_ = 17;
    auto* r = new QRadioButton;
    AttachWidget(r);
    // clicked is not emitted by setChecked, so only user clicks arrive here, and they only ever
    // check the button; unchecking happens when a sibling is checked.
    QObject::connect(r, &QRadioButton::clicked, [this] { Checked = true; });
}

String TRadioButton::GetCaption() const { return px::Str(static_cast<QRadioButton*>(widget_)->text()); }
void TRadioButton::SetCaption(String v) { static_cast<QRadioButton*>(widget_)->setText(px::QStr(v)); }
bool TRadioButton::GetChecked() const { return checked_; }
void TRadioButton::SetChecked(bool v) {
    // The widget is set even when checked_ already matches, keeping the two in step.
    static_cast<QRadioButton*>(widget_)->setChecked(v);
    if (v == checked_) return;
    checked_ = v;
    if (v && parent_) {   // radio buttons of one parent exclude each other
        // Each sibling is cleared through its own Checked property; with v false that raises no
        // OnClick there, so only the newly checked button clicks.
        for (int i = 0; i < parent_->ControlCount(); ++i)
            if (auto* r = dynamic_cast<TRadioButton*>(parent_->Controls(i)); r && r != this) r->Checked = false;
    }
    if (v) TControl::Click();
}
void TRadioButton::Click() { Checked = true; }

// ---- TButton ----

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 75;
    height_ = 25;
    auto* b = new QPushButton;
    // Without auto-default, Qt does not make a focused button answer Enter; Enter and Esc are left
    // to the Default and Cancel fields.
    b->setAutoDefault(false);
    AttachWidget(b);
    // A user click runs the same Click as a program call, so ModalResult reaches the form either
    // way.
    QObject::connect(b, &QPushButton::clicked, [this] { Click(); });
}

String TButton::GetCaption() const { return px::Str(static_cast<QPushButton*>(widget_)->text()); }
void TButton::SetCaption(String v) { static_cast<QPushButton*>(widget_)->setText(px::QStr(v)); }

void TButton::Click() {
    // The form's ModalResult is set before OnClick runs, as in the original.
    if (TForm* f = ParentForm(); f && ModalResult != mrNone) f->ModalResult = ModalResult;
    TControl::Click();
}

TBitBtnKind TBitBtn::GetKind() const { return kind_; }
void TBitBtn::SetKind(TBitBtnKind k) {
    kind_ = k;
    struct K {
        TBitBtnKind k;
        const char* caption;
        TModalResult mr;
        bool def, cancel;
    };
    static const K kinds[] = {{bkOK, "OK", mrOk, true, false},
                              {bkCancel, "Cancel", mrCancel, false, true},
                              {bkHelp, "&Help", mrNone, false, false},
                              {bkYes, "&Yes", mrYes, true, false},
                              {bkNo, "&No", mrNo, false, true},
                              {bkClose, "&Close", mrNone, false, false},
                              {bkAbort, "Abort", mrAbort, false, true},
                              {bkRetry, "&Retry", mrRetry, false, false},
                              {bkIgnore, "&Ignore", mrIgnore, false, false},
                              {bkAll, "&All", mrAll, false, false}};
    // Each kind has at most one row, and bkCustom has none, so choosing bkCustom keeps the current
    // caption, ModalResult, Default and Cancel.
    for (const K& e : kinds) {
        if (e.k != k) continue;
        Caption = e.caption;
        ModalResult = e.mr;
        Default = e.def;
        Cancel = e.cancel;
    }
}

// ---- TComboBox ----

TComboBox::TComboBox(TComponent* AOwner) : TWinControl(AOwner), Items(new TStrings) {
    px::EnsureGuiApp();
    width_ = 145;
    height_ = 21;
    auto* c = new QComboBox;
    // An editable box with NoInsert leaves the list unchanged when Enter is pressed in the edit
    // field, so Items stays the only source of entries.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    AttachWidget(c);
    // Any change to Items rebuilds the widget's list through Reload.
    Items->OnChange = [this] { Reload(); };
    // activated is emitted for user choices only, not for setCurrentIndex; OnChange runs before
    // OnSelect.
    QObject::connect(c, qOverload<int>(&QComboBox::activated), [this](int) {
        if (loading_) return;
        SafeCall(this, [this] {
            if (OnChange) OnChange(this);
            if (OnSelect) OnSelect(this);
        });
    });
    // textEdited, unlike textChanged, is not emitted for program edits, which keeps the setters
    // from raising OnChange.
    QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [this] {
        if (!loading_)
            SafeCall(this, [this] {
                if (OnChange) OnChange(this);
            });
    });
}

TComboBox::~TComboBox() {
    // Detached first, so no change notice from Items can reach Reload while Items is being
    // deleted.
    Items->OnChange = nullptr;
    delete Items;
}

void TComboBox::Reload() {
    auto* c = static_cast<QComboBox*>(widget_);
    // The current text and index are saved before clear and addItem move the current item, and
    // they are restored afterwards.
    loading_ = true;
    QString text = c->currentText();
    int idx = c->currentIndex();
    c->clear();
    for (const String& s : Items->Lines()) c->addItem(px::QStr(s));
    // An index beyond the new list is dropped: index 4 with the list cut to 3 entries becomes -1.
    if (idx >= Items->GetCount()) idx = -1;
    c->setCurrentIndex(idx);
    // setCurrentIndex overwrites the edit text, so the saved text is put back last.
    if (c->isEditable()) c->setEditText(text);
    loading_ = false;
}

int TComboBox::GetItemIndex() const {
    auto* c = static_cast<QComboBox*>(widget_);
    int i = c->currentIndex();
    // In an editable box, text typed over the selected item means no item: "Appl" shown over the
    // item "Apple" gives -1.
    if (i >= 0 && c->isEditable() && c->currentText() != c->itemText(i)) return -1;
    return i;
}
void TComboBox::SetItemIndex(int i) {
    auto* c = static_cast<QComboBox*>(widget_);
    loading_ = true;
    // Any index outside 0 .. count-1 clears the selection; in an editable box the text is emptied
    // as well.
    c->setCurrentIndex(i >= 0 && i < c->count() ? i : -1);
    if (i < 0 && c->isEditable()) c->setEditText("");
    loading_ = false;
}
String TComboBox::GetText() const { return px::Str(static_cast<QComboBox*>(widget_)->currentText()); }
void TComboBox::SetText(String v) {
    auto* c = static_cast<QComboBox*>(widget_);
    loading_ = true;
    // A matching item becomes current first, then the edit text is set to exactly v, so text
    // without a match is still shown; a non-editable box with no match ends with no selection,
    // since findText gives -1.
    int i = c->findText(px::QStr(v));
    if (c->isEditable()) {
        if (i >= 0) c->setCurrentIndex(i);
        c->setEditText(px::QStr(v));
    } else {
        c->setCurrentIndex(i);
    }
    loading_ = false;
}
TComboBoxStyle TComboBox::GetStyle() const { return style_; }
void TComboBox::SetStyle(TComboBoxStyle s) {
    style_ = s;
    auto* c = static_cast<QComboBox*>(widget_);
    loading_ = true;
    // Only csDropDown and csSimple are editable; the drop-down-list and owner-draw styles are not.
    bool editable = s == csDropDown || s == csSimple;
    if (c->isEditable() != editable) {
        c->setEditable(editable);
        // setEditable(true) creates a fresh line edit, so its insert policy and its textEdited
        // connection are set up again here.
        if (editable) {
            c->setInsertPolicy(QComboBox::NoInsert);
            QObject::connect(c->lineEdit(), &QLineEdit::textEdited, [this] {
                if (!loading_)
                    SafeCall(this, [this] {
                        if (OnChange) OnChange(this);
                    });
            });
        }
    }
    loading_ = false;
}

// ---- TGroupBox ----

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 185;
    height_ = 105;
    AttachWidget(new QGroupBox);
}
String TGroupBox::GetCaption() const { return px::Str(static_cast<QGroupBox*>(widget_)->title()); }
void TGroupBox::SetCaption(String v) { static_cast<QGroupBox*>(widget_)->setTitle(px::QStr(v)); }

// ---- TScrollBar ----

TScrollBar::TScrollBar(TComponent* AOwner) : TWinControl(AOwner) {
    px::EnsureGuiApp();
    width_ = 121;
    height_ = 17;
    TabStop = false;
    auto* s = new QScrollBar(Qt::Horizontal);
    s->setFocusPolicy(Qt::NoFocus);   // clicking a bar leaves the keys with the form
    AttachWidget(s);
    // User moves reach ChangePosition; values the widget emits while Sync drives it are dropped by
    // syncing_.
    QObject::connect(s, &QScrollBar::valueChanged, [this](int v) {
        if (!syncing_) ChangePosition(v);
    });
    // Applies the default range, steps and position to the new widget.
    Sync();
}

// Worked example: Min 0, Max 100 and PageSize 10 give 91; PageSize 0 counts as 1, giving 100; a
// page larger than the range gives Min.
int TScrollBar::MaxUserPosition() const { return std::max(min_, max_ - std::max(page_, 1) + 1); }

void TScrollBar::Sync() {
    auto* s = static_cast<QScrollBar*>(widget_);
    syncing_ = true;
    s->setOrientation(kind_ == sbHorizontal ? Qt::Horizontal : Qt::Vertical);
    s->setRange(min_, MaxUserPosition());
    // Without a PageSize, the page step falls back to LargeChange, with 1 as the smallest step.
    s->setPageStep(page_ > 0 ? page_ : std::max(1, large_));
    s->setSingleStep(std::max(1, small_));
    // A position set by code beyond the user range shows the thumb at the end: Position 100 with
    // MaxUserPosition 91 shows 91.
    s->setValue(std::min(pos_, MaxUserPosition()));
    syncing_ = false;
}

void TScrollBar::ChangePosition(int p) {
    // Code may reach Max even though the widget stops at MaxUserPosition; an unchanged position
    // raises no OnChange.
    p = std::clamp(p, min_, std::max(min_, max_));
    if (p == pos_) return;
    pos_ = p;
    // Sync comes before OnChange, so the handler finds the widget already at the new position.
    Sync();
    SafeCall(this, [this] {
        if (OnChange) OnChange(this);
    });
}

TScrollBarKind TScrollBar::GetKind() const { return kind_; }
void TScrollBar::SetKind(TScrollBarKind k) {
    if (k == kind_) return;
    kind_ = k;
    // Swapping the sides turns a 121 x 17 bar into a 17 x 121 one.
    std::swap(width_, height_);
    BoundsChanged();
    RequestParentRealign();
    Sync();
}
int TScrollBar::GetMin() const { return min_; }
void TScrollBar::SetMin(int v) { SetParams(pos_, v, max_); }
int TScrollBar::GetMax() const { return max_; }
void TScrollBar::SetMax(int v) { SetParams(pos_, min_, v); }
int TScrollBar::GetPageSize() const { return page_; }
void TScrollBar::SetPageSize(int v) {
    // Negative page sizes become 0.
    page_ = std::max(0, v);
    Sync();
}
int TScrollBar::GetPosition() const { return pos_; }
void TScrollBar::SetPosition(int v) { SetParams(v, min_, max_); }
int TScrollBar::GetSmallChange() const { return small_; }
void TScrollBar::SetSmallChange(int v) {
    small_ = v;
    Sync();
}
int TScrollBar::GetLargeChange() const { return large_; }
void TScrollBar::SetLargeChange(int v) {
    large_ = v;
    Sync();
}

void TScrollBar::SetParams(int position, int min, int max) {
    // A range that ends before it starts is taken as empty (the original refused it with an error).
    min_ = min;
    max_ = std::max(min, max);
    // Sync applies the new range even when ChangePosition below returns early because the clamped
    // position equals the old one.
    Sync();
    // The requested position is clamped to the new range, so Min 10 with position 5 gives 10, with
    // OnChange only if that differs from before.
    ChangePosition(position);
    if (pos_ < min_ || pos_ > max_) ChangePosition(std::clamp(pos_, min_, max_));
}
