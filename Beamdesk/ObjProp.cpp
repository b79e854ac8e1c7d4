/*
 * Runs the component-properties dialog. The constructor lays out the labels, edits and buttons in
 * code. FormCreate then binds the dialog to the main window's selected slot, copies that component
 * into obj and shows only the fields its kind uses. Leaving a field runs Validate, which parses
 * the text, checks it against the table size, stores it in the working copy and enables Apply.
 * Apply and OK copy obj back into the main window's array; Cancel and Esc leave that array
 * untouched.
 */
#include "ObjProp.h"

#include "Dialogs.h"
#include "SysUtils.h"
#include "main.h"

using optics::PropField;

// The start-up instance; the main window points this at a fresh dialog while one is open.
TPropForm* PropForm = nullptr;

namespace {
// Captions hold the quantity and its unit; the edit field stands over the blanks between them.
const char* const kApertCaption = "Aperture                              mm";
const char* const kThicknessCaption = "Thickness                           mm";

// One row per kind: its type label and which of the kind-specific edits are shown.
struct KindLook {
    double type;
    const char* label;
    bool focus, apert, wave, rays;   // edit fields shown
};
const KindLook kKinds[] = {
    {otLaser, "Type - Laser", false, false, true, true},
    {otLens, "Type - Lens", true, false, false, false},
    {otMirror, "Type - Solid Mirror", false, false, false, false},
    {otDichroic, "Type - Diachroic Mirror", false, false, true, false},
    {otIris, "Type - Iris Diaphragm", false, true, false, false},
    {otBlackBar, "Type - Black Bar", false, true, false, false},
};
// A record of no known kind (only from a file) shows the fields every kind has.
const KindLook kUnknownKind = {-1, "Type - Unknown", false, false, false, false};
}   // namespace

TPropForm::TPropForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Object Properties";
    BorderStyle = bsDialog;
    BorderIcons = TBorderIcons(biSystemMenu);
    FormStyle = fsStayOnTop;
    Position = poMainFormCenter;
    ClientWidth = 250;
    ClientHeight = 322;

    // Rows are 28 px apart; row 3 holds the grid box and row 10 the buttons.
    const int labX = 12, editX = 96, editW = 64, rowH = 28;
    auto label = [&](const char* caption, int row) {
        auto* l = new TLabel(this);
        l->Caption = caption;
        l->SetBounds(labX, 14 + rowH * row, 230, 16);
        return l;
    };
    TypeLab = label("", 0);
    XLab = label("X center                                mm", 1);
    YLab = label("Y center                                mm", 2);
    DiamLab = label("Diameter                              mm", 4);
    AngleLab = label("Angle", 5);
    FocusLab = label("Focus                                   mm", 6);
    ApertLab = label(kApertCaption, 7);
    WaveLab = label("Wavelength                          nm", 8);
    NumLab = label("Num. of  rays", 9);

    // Created in tab order.
    auto edit = [&](int row, void (TPropForm::*onExit)(TObject*)) {
        auto* e = new TEdit(this);
        e->SetBounds(editX, 10 + rowH * row, editW, 22);
        e->Text = "0";
        // Leaving an edit validates its field, and Enter or Esc in any edit reaches FormKeyDown.
        e->OnExit = Handler(this, onExit);
        e->OnKeyDown = Handler(this, &TPropForm::FormKeyDown);
        return e;
    };
    XEdit = edit(1, &TPropForm::XEditExit);
    YEdit = edit(2, &TPropForm::YEditExit);
    DiamEdit = edit(4, &TPropForm::DiamEditExit);
    AngleEdit = edit(5, &TPropForm::AngleEditExit);
    FocusEdit = edit(6, &TPropForm::FocusEditExit);
    ApertEdit = edit(7, &TPropForm::ApertEditExit);
    WaveEdit = edit(8, &TPropForm::WaveEditExit);
    auto button = [&](const char* caption, int left, void (TPropForm::*onClick)(TObject*)) {
        auto* b = new TButton(this);
        b->Caption = caption;
        b->SetBounds(left, 10 + rowH * 10 + 6, 70, 26);
        b->OnClick = Handler(this, onClick);
        return b;
    };
    OKBt = button("OK", 10, &TPropForm::OKBtClick);
    CancelBt = button("Cancel", 90, &TPropForm::CancelBtClick);
    CancelBt->Cancel = true;   // Esc also from a button
    ApplyBt = button("Apply", 170, &TPropForm::ApplyBtClick);
    // Stays off until a field changes the working copy.
    ApplyBt->Enabled = false;
    NumEdit = edit(9, &TPropForm::NumEditExit);
    GridBox = new TCheckBox(this);
    GridBox->Caption = "Align to 5 mm Grid";
    GridBox->SetBounds(labX, 10 + rowH * 3, 200, 20);
    GridBox->Checked = true;
    GridBox->OnClick = Handler(this, &TPropForm::GridBoxClick);
    GridBox->OnKeyDown = Handler(this, &TPropForm::FormKeyDown);
    {
        // Sets an explicit tab order from 0 to 11, independent of the order in which the controls
        // were made.
        int order = 0;
        for (TWinControl* c :
             std::initializer_list<TWinControl*>{XEdit, YEdit, DiamEdit, AngleEdit, FocusEdit, ApertEdit, WaveEdit,
                                                 OKBt, CancelBt, ApplyBt, NumEdit, GridBox})
            c->TabOrder = order++;
    }

    OnKeyDown = Handler(this, &TPropForm::FormKeyDown);
    OnShow = [this](TObject*) { XEdit->SetFocus(); };   // the first field in tab order
    OnCreate = Handler(this, &TPropForm::FormCreate);
}

void TPropForm::FormCreate(TObject*) {
    // Bound only to a component in use; the instance made at start-up stays as designed.
    if (!MainForm || MainForm->selected_obj < 0 || MainForm->selected_obj >= MainForm->last_obj) return;
    // The slot index is kept for WriteBack. Because obj is a copy, edits reach the table only on
    // Apply or OK.
    target = MainForm->selected_obj;
    obj = MainForm->opt[target];
    for (PropField f : {PropField::X, PropField::Y, PropField::Diam, PropField::Angle, PropField::Focus,
                        PropField::Wave, PropField::Apert, PropField::Num})
        EditOf(f)->Text = WorkingText(f);
    NumEdit->Visible = false;
    GridBox->Checked = SnapsToGrid(obj);

    const KindLook* look = &kUnknownKind;
    // The last matching row wins; with no match, the unknown look hides all four kind-specific
    // edits.
    for (const KindLook& k : kKinds)
        if (obj.type == k.type) look = &k;
    TypeLab->Caption = look->label;
    FocusEdit->Visible = look->focus;
    ApertEdit->Visible = look->apert;
    WaveEdit->Visible = look->wave;
    NumEdit->Visible = look->rays;
    // Only a bar relabels the aperture field, whose value then holds the bar's thickness.
    if (obj.type == otBlackBar) ApertLab->Caption = kThicknessCaption;
}

TEdit* TPropForm::EditOf(PropField f) const {
    switch (f) {
    case PropField::X: return XEdit;
    case PropField::Y: return YEdit;
    case PropField::Diam: return DiamEdit;
    case PropField::Angle: return AngleEdit;
    case PropField::Focus: return FocusEdit;
    case PropField::Apert: return ApertEdit;
    case PropField::Wave: return WaveEdit;
    case PropField::Num: return NumEdit;
    }
    // Reached only for a value outside the listed fields.
    return XEdit;
}

namespace {
// The working copy's field behind an edit (nullptr for the integer number of rays).
template <class Obj>
auto WorkingValue(Obj& o, PropField f) -> decltype(&o.Xpos) {
    // decltype gives const double* for the const working copy in WorkingText and double* in
    // Validate, so one switch serves both.
    switch (f) {
    case PropField::X: return &o.Xpos;
    case PropField::Y: return &o.Ypos;
    case PropField::Diam: return &o.diam;
    case PropField::Angle: return &o.angle;
    case PropField::Focus: return &o.focus;
    case PropField::Apert: return &o.apert;
    case PropField::Wave: return &o.wavelength;
    case PropField::Num: return nullptr;   // an integer field
    }
    return nullptr;
}
}   // namespace

String TPropForm::WorkingText(PropField f) const {
    // The number of rays is an int, so it is formatted apart from the others.
    if (f == PropField::Num) return IntToStr(obj.beam_num);
    return FloatToStr(*WorkingValue(obj, f));
}

void TPropForm::Validate(PropField f) {
    TEdit* edit = EditOf(f);
    // A text that is not a number throws the conversion error; nothing is stored then.
    const double v = f == PropField::Num ? double(StrToInt(edit->Text)) : StrToFloat(edit->Text);
    // Acceptance may depend on the other working values and on the table size read from the main
    // window.
    if (!optics::PropValueAccepted(f, v, obj, MainForm->Xsize, MainForm->Ysize)) {
        ShowMessage(optics::PropRefusal(f));
        // A refused value is replaced by the last accepted one from the working copy.
        edit->Text = WorkingText(f);
    } else if (f == PropField::Num) {
        // Apply is enabled only when the stored value actually changes; retyping the same number
        // leaves it off.
        if (int(v) != obj.beam_num) {
            obj.beam_num = int(v);
            ApplyBt->Enabled = true;
        }
    } else if (double* w = WorkingValue(obj, f); v != *w) {
        *w = v;
        ApplyBt->Enabled = true;
    }
    // Whether the value was accepted or refused, an X or Y off the 5 mm grid unchecks the box.
    if (f == PropField::X && !optics::OnGrid5(obj.Xpos)) GridBox->Checked = false;
    if (f == PropField::Y && !optics::OnGrid5(obj.Ypos)) GridBox->Checked = false;
    // Only the working copy gets 0.0001; the edit still shows 0. This runs whenever 0 was typed
    // for a bar.
    if (f == PropField::Apert && v == 0 && obj.type == otBlackBar) obj.apert = 0.0001;   // a bar has some thickness
}

void TPropForm::XEditExit(TObject*) { Validate(PropField::X); }
void TPropForm::YEditExit(TObject*) { Validate(PropField::Y); }
void TPropForm::DiamEditExit(TObject*) { Validate(PropField::Diam); }
void TPropForm::AngleEditExit(TObject*) { Validate(PropField::Angle); }
void TPropForm::FocusEditExit(TObject*) { Validate(PropField::Focus); }
void TPropForm::ApertEditExit(TObject*) { Validate(PropField::Apert); }
void TPropForm::WaveEditExit(TObject*) { Validate(PropField::Wave); }
void TPropForm::NumEditExit(TObject*) { Validate(PropField::Num); }

void TPropForm::GridBoxClick(TObject*) {
    // The flag is stored whether the box was checked or unchecked.
    obj.grid = GridBox->Checked ? 1 : 0;
    if (!GridBox->Checked) return;
    const int x5 = optics::AlignTo5(obj.Xpos), y5 = optics::AlignTo5(obj.Ypos);
    // If the position is already aligned, nothing changes and Apply stays as it was.
    if (x5 == obj.Xpos && y5 == obj.Ypos) return;
    // The aligned values go through the edits and Validate, so they get the same checks as typed
    // values and enable Apply the same way.
    XEdit->Text = IntToStr(x5);
    YEdit->Text = IntToStr(y5);
    Validate(PropField::X);
    Validate(PropField::Y);
}

void TPropForm::WriteBack() {
    // Writes only to a slot still in use; the unbound start-up instance, with target -1, writes
    // nothing.
    if (target >= 0 && MainForm && target < MainForm->last_obj) MainForm->opt[target] = obj;
}

void TPropForm::ApplyBtClick(TObject*) {
    // Guards the direct call from Enter when nothing has changed.
    if (!ApplyBt->Enabled) return;
    WriteBack();
    // Repaints the table behind the still-open dialog so it shows the applied values.
    MainForm->FormPaint(MainForm);
    ApplyBt->Enabled = false;
}

void TPropForm::OKBtClick(TObject*) {
    // OK writes the copy back even when Apply is off.
    WriteBack();
    ModalResult = mrOk;
}

void TPropForm::CancelBtClick(TObject*) { ModalResult = mrCancel; }

void TPropForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    if (Key == VK_RETURN) {
        // Zeroing Key stops any further handling of the key.
        Key = 0;
        // All eight fields, hidden ones too, are checked in this order. Text that fails to convert
        // throws out of the loop, so the later fields and the Apply step are skipped.
        for (PropField f : {PropField::X, PropField::Y, PropField::Angle, PropField::Diam, PropField::Apert,
                            PropField::Wave, PropField::Num, PropField::Focus})
            Validate(f);
        ApplyBtClick(this);
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        ModalResult = mrCancel;
    }
}
