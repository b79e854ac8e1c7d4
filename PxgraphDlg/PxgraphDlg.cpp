// TPxgraphDlgForm: controls, loading from the bound graph and the handlers that write into it.
#include "PxgraphDlg.h"

#include "Dialogs.h"
#include "Graphics.h"
#include "SysUtils.h"

#include <cmath>
#include <cstdio>

TPxgraphDlgForm* PxgraphDlgForm = nullptr;

namespace {

// The 16-byte buffer holds any 32-bit int, since the longest, "-2147483648", is 11 characters plus
// the terminator.
String IntText(int v) {
    char b[16];
    std::snprintf(b, sizeof b, "%i", v);
    return b;
}

TLabel* MakeLabel(TComponent* owner, int left, int top, const String& caption) {
    auto* l = new TLabel(owner);
    l->Left = left;
    l->Top = top;
    l->Caption = caption;
    return l;
}

// The height is fixed at 22 pixels. The style is a bit set, here cbStandardColors combined with
// cbCustomColor.
TColorBox* MakeColorBox(TComponent* owner, int left, int top, int width, unsigned style) {
    auto* b = new TColorBox(owner);
    b->Style = style;
    b->SetBounds(left, top, width, 22);
    return b;
}

// Items are added in the order given, so ItemIndex i selects the i-th string. The handlers rely on
// this, so that index 0..6 of the graph-type list equals the TGraphType value.
TComboBox* MakeCombo(TComponent* owner, int left, int top, int width, TComboBoxStyle style,
                     std::initializer_list<const char*> items) {
    auto* c = new TComboBox(owner);
    c->Style = style;
    c->SetBounds(left, top, width, 22);
    for (const char* s : items) c->Items->Add(s);
    return c;
}

}   // namespace

// The sheets are created and attached to PageControl1 before the Build calls, because each Build
// call places its controls on one of these sheets. Scaled is false, so the fixed pixel bounds used
// throughout hold as written.
TPxgraphDlgForm::TPxgraphDlgForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pxgraph Settings";
    BorderStyle = bsDialog;
    FormStyle = fsStayOnTop;
    Color = clBtnFace;
    Scaled = false;
    SetClientSize(520, 390);

    PageControl1 = new TPageControl(this);
    PageControl1->SetBounds(4, 4, 512, 382);
    AxisSheet = new TTabSheet(this);
    AxisSheet->PageControl = PageControl1;
    AxisSheet->Caption = "Axis";
    GraphsSheet = new TTabSheet(this);
    GraphsSheet->PageControl = PageControl1;
    GraphsSheet->Caption = "Graphs";
    LabelsSheet = new TTabSheet(this);
    LabelsSheet->PageControl = PageControl1;
    LabelsSheet->Caption = "Labels";

    BuildAxisTab();
    BuildGraphsTab();
    BuildLabelsTab();
    PageControl1->ActivePage = AxisSheet;
}

// Every numeric edit, including the font size edit, shares the change and key handlers: typing
// marks the field, and Enter or Escape act on it. Only the exit handler differs per field. Its
// edited_ entry starts false.
TEdit* TPxgraphDlgForm::MakeNumEdit(TWinControl* parent, int left, int top, TNotifyEvent onExit) {
    auto* e = new TEdit(parent);
    e->SetBounds(left, top, 90, 22);
    e->OnChange = Handler(this, &TPxgraphDlgForm::AxisEditChange);
    e->OnKeyDown = Handler(this, &TPxgraphDlgForm::AxisEditKeyDown);
    e->OnExit = std::move(onExit);
    edited_[e] = false;
    return e;
}

// The tab is built from a table. Each group holds addresses of the form's control pointers to
// fill, member-function pointers for the handlers, and member pointers to the TPxgraph fields. One
// loop then builds all three boxes and fills axisEdits_, which tells the shared Leave and Show
// code which graph fields an edit changes.
void TPxgraphDlgForm::BuildAxisTab() {
    using P = TPxgraph;
    struct Group {
        TGroupBox** box;
        const char* caption;
        TEdit** edits[3];
        void (TPxgraphDlgForm::*exits[3])(TObject*);
        TRadioGroup** rgr;
        void (TPxgraphDlgForm::*rgrClick)(TObject*);
        TColorBox** color;
        void (TPxgraphDlgForm::*colorChange)(TObject*);
        double P::*first;
        double P::*last;
        double P::*tick;
        const char* msgs[5];   // first rejected, last rejected, first reduced, last reduced, tick reduced
        // Whether the first-value field is displayed truncated to three decimals; the last-value
        // field always is.
        bool cutFirst;
    };
    const Group groups[3] = {
        {&XaxisGrBox,
         "X axis (in its units)",
         {&FirstXvalEdit, &LastXvalEdit, &TickXdistEdit},
         {&TPxgraphDlgForm::FirstXvalEditExit, &TPxgraphDlgForm::LastXvalEditExit, &TPxgraphDlgForm::TickXdistEditExit},
         &axXtickTypeRGr,
         &TPxgraphDlgForm::axXtickTypeRGrClick,
         &axXcolorBox,
         &TPxgraphDlgForm::axXcolorBoxChange,
         &P::firstXaxVal,
         &P::lastXaxVal,
         &P::tickDistXax,
         {"Error: first X val is bigger or equal to last X val", "Error: last X val is smaller or equal to first X val",
          "Number of X ticks was reduced to 200", "Number of X ticks was reduced to 200",
          "Number of X ticks was reduced to 200"},
         true},
        {&Y0axisGrBox,
         "left Y ax (in its units)",
         {&FirstY0valEdit, &LastY0valEdit, &TickY0distEdit},
         {&TPxgraphDlgForm::FirstY0valEditExit, &TPxgraphDlgForm::LastY0valEditExit,
          &TPxgraphDlgForm::TickY0distEditExit},
         &axY0tickTypeRGr,
         &TPxgraphDlgForm::axY0tickTypeRGrClick,
         &axY0colorBox,
         &TPxgraphDlgForm::axY0colorBoxChange,
         &P::firstY0axVal,
         &P::lastY0axVal,
         &P::tickDistY0ax,
         {"Error: first left Y val is bigger or equal to last Y val",
          "Error: last left Y val is smaller or equal to first Y val", "Number of left Y ticks was reduced to 200",
          "Number of ticks on left Y was reduced to 200", "Number of left Y ticks was reduced to 200"},
         true},
        {&Y1axisGrBox,
         "right Y ax (in its un.)",
         {&FirstY1valEdit, &LastY1valEdit, &TickY1distEdit},
         {&TPxgraphDlgForm::FirstY1valEditExit, &TPxgraphDlgForm::LastY1valEditExit,
          &TPxgraphDlgForm::TickY1distEditExit},
         &axY1tickTypeRGr,
         &TPxgraphDlgForm::axY1tickTypeRGrClick,
         &axY1colorBox,
         &TPxgraphDlgForm::axY1colorBoxChange,
         &P::firstY1axVal,
         &P::lastY1axVal,
         &P::tickDistY1ax,
         {"Error: first right Y val is bigger or equal to last Y val",
          "Error: last right Y val is smaller or equal to first Y val", "Number of right Y ticks was reduced to 200",
          "Number of ticks on right Y was reduced to 200", "Number of ticks on right Y axis was reduced to 200"},
         false},
    };
    const unsigned axisColors = cbStandardColors | cbCustomColor;
    // Boxes are 166 pixels apart: X starts at left 6, Y0 at 172 and Y1 at 338.
    for (int k = 0; k < 3; ++k) {
        const Group& gr = groups[k];
        auto* box = new TGroupBox(AxisSheet);
        *gr.box = box;
        box->Caption = gr.caption;
        box->SetBounds(6 + k * 166, 6, 160, 262);
        const char* labels[3] = {"first val", "last val", "tick dist"};
        for (int j = 0; j < 3; ++j) {
            MakeLabel(box, 8, 24 + j * 28, labels[j]);
            TEdit* e = MakeNumEdit(box, 62, 20 + j * 28, Handler(this, gr.exits[j]));
            *gr.edits[j] = e;
            const AxisPart part = j == 0 ? AxisPart::First : j == 1 ? AxisPart::Last : AxisPart::Tick;
            // The first value of the right axis and the tick distances are shown unshortened.
            const bool cut = j == 1 || (j == 0 && gr.cutFirst);
            // Tick edits can never be rejected, only reduced, so they get an empty rejection text.
            // The reduced text is msgs[2 + j]: msgs[2] for first, msgs[3] for last, msgs[4] for
            // tick.
            const char* rejected = j == 0 ? gr.msgs[0] : j == 1 ? gr.msgs[1] : "";
            const char* reduced = gr.msgs[2 + j];
            axisEdits_[e] = AxisEdit{gr.first, gr.last, gr.tick, part, cut, rejected, reduced};
        }
        auto* rgr = new TRadioGroup(box);
        *gr.rgr = rgr;
        rgr->Caption = "Tick Line";
        rgr->SetBounds(8, 104, 144, 116);
        // The item order matches TTicksType 0..3, so ApplyTickType uses ItemIndex directly as the
        // enum value.
        for (const char* s : {"None", "Solid", "Dashed", "Dotted"}) rgr->Items->Add(s);
        rgr->OnClick = Handler(this, gr.rgrClick);
        TColorBox* cb = MakeColorBox(box, 8, 228, 144, axisColors);
        *gr.color = cb;
        cb->OnChange = Handler(this, gr.colorChange);
    }

    MakeLabel(AxisSheet, 10, 284, "Panel ");
    PanelColorBox = MakeColorBox(AxisSheet, 56, 280, 140, axisColors);
    PanelColorBox->OnChange = Handler(this, &TPxgraphDlgForm::PanelColorBoxChange);
    MakeLabel(AxisSheet, 10, 314, "Notes");
    NotesColorBox = MakeColorBox(AxisSheet, 56, 310, 140, axisColors);
    NotesColorBox->OnChange = Handler(this, &TPxgraphDlgForm::NotesColorBoxChange);
    MakeLabel(AxisSheet, 240, 284, "Font Size");
    // FontSzEdit is not entered in axisEdits_. ShowField and LeaveEdit recognise it by identity
    // instead.
    FontSzEdit = MakeNumEdit(AxisSheet, 300, 280, Handler(this, &TPxgraphDlgForm::FontSzEditExit));
    FontSzEdit->Width = 50;
}

// Rows N = 1..10 are indexed from 1 so that they match graphAttr[N]. Row tops are 30 pixels apart,
// from 36 for row 1 to 306 for row 10.
void TPxgraphDlgForm::BuildGraphsTab() {
    HeaderLab1 =
        MakeLabel(GraphsSheet, 8, 4, "N  Show    Graph       Right     Line/figure           Line         Figure  ");
    HeaderLab2 = MakeLabel(GraphsSheet, 60, 18, "Type        Y axis        Color               Width         Size");
    for (int N = 1; N <= 10; ++N) {
        const int top = 36 + (N - 1) * 30;
        NumLab[N] = MakeLabel(GraphsSheet, 8, top + 4, IntText(N));
        ShowChBox[N] = new TCheckBox(GraphsSheet);
        ShowChBox[N]->SetBounds(30, top, 20, 22);
        // N is captured by value, so each row's handler knows which graph attribute it writes.
        ShowChBox[N]->OnClick = [this, N](TObject*) { ShowChBoxClick(N); };
        GrTpComBox[N] = MakeCombo(GraphsSheet, 56, top, 78, csDropDownList,
                                  {"Line", "Circle", "Cross", "LineCircle", "LineCross", "Bar", "Variation"});
        GrTpComBox[N]->OnChange = [this, N](TObject*) { GrTpComBoxChange(N); };
        Y1ChBox[N] = new TCheckBox(GraphsSheet);
        Y1ChBox[N]->SetBounds(144, top, 20, 22);
        Y1ChBox[N]->OnClick = [this, N](TObject*) { Y1ChBoxClick(N); };
        ColorBox[N] = new TColorBox(GraphsSheet);
        ColorBox[N]->SetBounds(170, top, 96, 22);
        ColorBox[N]->OnChange = [this, N](TObject*) { ColorBoxChange(N); };
        WidthComBox[N] =
            MakeCombo(GraphsSheet, 272, top, 52, csDropDown, {"1", "2", "3", "4", "5", "7", "10", "15", "20"});
        WidthComBox[N]->OnChange = [this, N](TObject*) { WidthComBoxChange(N); };
        SzComBox[N] =
            MakeCombo(GraphsSheet, 330, top, 52, csDropDown, {"2", "4", "6", "8", "10", "15", "20", "25", "30"});
        SzComBox[N]->OnChange = [this, N](TObject*) { SzComBoxChange(N); };
    }
}

// Caption and axis label edits are plain text fields. They are written to the graph only on exit,
// with no validation.
void TPxgraphDlgForm::BuildLabelsTab() {
    struct Row {
        TEdit** edit;
        const char* label;
        void (TPxgraphDlgForm::*exit)(TObject*);
    };
    const Row rows[4] = {
        {&CaptionEdit, "Caption ", &TPxgraphDlgForm::CaptionEditExit},
        {&XaxisEdit, "X axis ", &TPxgraphDlgForm::XaxisEditExit},
        {&Y0axisEdit, "Y0 axis ", &TPxgraphDlgForm::Y0axisEditExit},
        {&Y1axisEdit, "Y1 axis ", &TPxgraphDlgForm::Y1axisEditExit},
    };
    for (int k = 0; k < 4; ++k) {
        MakeLabel(LabelsSheet, 10, 20 + k * 36, rows[k].label);
        auto* e = new TEdit(LabelsSheet);
        e->SetBounds(70, 16 + k * 36, 420, 22);
        e->OnExit = Handler(this, rows[k].exit);
        *rows[k].edit = e;
    }
}

// ---------------------------------------------------------------- loading

void TPxgraphDlgForm::ShowField(TEdit* e, bool unshortened) {
    // loading_ is saved and restored rather than cleared, so a call from GetSettings leaves it
    // true. While it is set, AxisEditChange does not mark the field when Text is assigned here.
    const bool wasLoading = loading_;
    loading_ = true;
    if (e == FontSzEdit) {
        e->Text = IntText(Graph->fontSize);
    } else {
        // Every edit passed here other than FontSzEdit must be a key of axisEdits_.
        const AxisEdit& a = axisEdits_.at(e);
        const double v = Graph->*(a.part == AxisPart::First ? a.first : a.part == AxisPart::Last ? a.last : a.tick);
        // The display truncates towards zero to three decimals: 1.23456 becomes 1.234 and -1.2349
        // becomes -1.234. The 9.2e18 bound keeps v*1000 inside the long long range. Larger values,
        // and NaN (whose comparison is false), are shown in full.
        e->Text = FloatToStr(a.cutToThreeDecimals && !unshortened && std::abs(v) * 1000 < 9.2e18
                                 ? double(static_cast<long long>(v * 1000)) * 0.001
                                 : v);
    }
    e->Font->Color = clBlack;
    // Clearing the flag means leaving the field writes nothing back, so a truncated display never
    // replaces the stored value.
    edited_[e] = false;
    loading_ = wasLoading;
}

// A null graph only unbinds the dialog and leaves the controls as they are. Otherwise loading_
// stays true while the controls are filled, so the change and click events this triggers neither
// write back nor redraw.
void TPxgraphDlgForm::GetSettings(TPxgraph* graph) {
    Graph = graph;
    if (!Graph) return;
    loading_ = true;
    for (const auto& entry : axisEdits_) ShowField(const_cast<TEdit*>(entry.first));
    axXtickTypeRGr->ItemIndex = Graph->tickTypeXax;
    axY0tickTypeRGr->ItemIndex = Graph->tickTypeY0ax;
    axY1tickTypeRGr->ItemIndex = Graph->tickTypeY1ax;
    axXcolorBox->Selected = Graph->axXcolor;
    axY0colorBox->Selected = Graph->axY0color;
    axY1colorBox->Selected = Graph->axY1color;
    PanelColorBox->Selected = Graph->panelColor;
    NotesColorBox->Selected = Graph->fontColor;
    ShowField(FontSzEdit);
    CaptionEdit->Text = Graph->Caption;
    XaxisEdit->Text = Graph->axXlab;
    Y0axisEdit->Text = Graph->axY0lab;
    Y1axisEdit->Text = Graph->axY1lab;
    for (int N = 1; N <= 10; ++N) {
        const auto& a = Graph->graphAttr[N];
        ShowChBox[N]->Checked = a.show;
        // gtBackground has no entry in the combo, so it shows with ItemIndex -1, no selection.
        GrTpComBox[N]->ItemIndex = a.grType <= gtVarVal ? int(a.grType) : -1;
        Y1ChBox[N]->Checked = a.useY1;
        ColorBox[N]->Selected = a.color;
        WidthComBox[N]->Text = IntText(a.width);
        SzComBox[N]->Text = IntText(a.figSize);
    }
    // Row 1 is always visible and rows 2..10 are shown up to numOfGraphs. For example, 3 graphs
    // show rows 1 to 3. Curves above 10 have no row in this dialog.
    for (int N = 10; N >= 2; --N) SetRowVisible(N, Graph->numOfGraphs >= N);
    loading_ = false;
}

void TPxgraphDlgForm::SetRowVisible(int N, bool visible) {
    NumLab[N]->Visible = visible;
    ShowChBox[N]->Visible = visible;
    GrTpComBox[N]->Visible = visible;
    Y1ChBox[N]->Visible = visible;
    ColorBox[N]->Visible = visible;
    WidthComBox[N]->Visible = visible;
    SzComBox[N]->Visible = visible;
}

void TPxgraphDlgForm::Redraw() {
    if (Graph) Graph->DrawBmp();
}

// ---------------------------------------------------------------- numeric edits

void TPxgraphDlgForm::AxisEditChange(TObject* Sender) {
    // The edit turns the marked colour only for user typing; text assigned while loading_ is set
    // keeps it black.
    auto* e = static_cast<TEdit*>(Sender);
    if (loading_) return;
    e->Font->Color = 0x0000FF;
    edited_[e] = true;
}

void TPxgraphDlgForm::AxisEditKeyDown(TObject* Sender, WORD& Key, TShiftState) {
    auto* e = static_cast<TEdit*>(Sender);
    // Enter applies the value as leaving the field would. Escape reloads the stored value
    // unshortened and clears the edited flag.
    if (Key == VK_RETURN) {
        LeaveEdit(e);
    } else if (Key == VK_ESCAPE) {
        if (Graph) ShowField(e, true);   // the graph's whole value again, nothing applied
    }
}

void TPxgraphDlgForm::LeaveEdit(TEdit* e) {
    if (e == FontSzEdit) LeaveFontSzEdit();
    else LeaveAxisEdit(e);
}

// A field that was not edited is left as it is: its text may be a shortened display of the value.
void TPxgraphDlgForm::LeaveAxisEdit(TEdit* e) {
    // With no graph, or with untouched text, only the colour is reset and the graph is not
    // changed.
    if (!Graph || !edited_[e]) {
        e->Font->Color = clBlack;
        return;
    }
    const String text = e->Text;
    double v = 0;
    // On invalid input the field keeps its text, mark and edited flag, so the next exit or Enter
    // tries again. Infinity is refused as well as non-numbers.
    if (!TryStrToFloat(text, v) || !std::isfinite(v)) {
        ShowMessage("'" + text + "' is not a valid number");   // the field keeps its value
        return;
    }
    const AxisEdit& a = axisEdits_.at(e);
    double& first = Graph->*a.first;
    double& last = Graph->*a.last;
    double& tick = Graph->*a.tick;
    // The tick distance is held to at least a 200th of the range. With first 0 and last 1000,
    // typing 2, 0 or -1 all store 5 and show the reduced message.
    if (a.part == AxisPart::Tick) {
        const double range = last - first;
        // A value equal to the stored one changes nothing and shows no message.
        if (v != tick) {
            if (range / 200 > v) {   // also for zero and negative distances
                tick = range / 200;
                ShowMessage(a.reduced);
            } else {
                tick = v;
            }
        }
    } else {
        const bool isFirst = a.part == AxisPart::First;
        double& field = isFirst ? first : last;
        if (v != field) {
            // First must stay strictly below last, and last strictly above first. A rejected value
            // is replaced by the stored value through ShowField, which also clears the mark.
            if (isFirst ? v >= last : v <= first) {
                ShowMessage(a.rejected);
                ShowField(e);
                return;
            }
            // The tick distance is coarsened before the new bound is stored. For example, first 0,
            // tick 1 and a typed last of 500 give 500 ticks, so tick becomes 2.5. Nothing here
            // redraws the graph.
            const double range = isFirst ? last - v : v - first;
            if (range / tick > 200) {   // at most 200 ticks in the range
                tick = range / 200;
                ShowMessage(a.reduced);
            }
            field = v;
        }
    }
    // The typed text stays, also when the tick distance was coarsened.
    edited_[e] = false;
    e->Font->Color = clBlack;
}

void TPxgraphDlgForm::LeaveFontSzEdit() {
    TEdit* e = FontSzEdit;
    // With no graph, or with untouched text, only the colour is reset.
    if (!Graph || !edited_[e]) {
        e->Font->Color = clBlack;
        return;
    }
    const String text = e->Text;
    int n = 0;
    // On non-integer text the field keeps its mark and edited flag, and the graph is unchanged.
    if (!TryStrToInt(text, n)) {
        ShowMessage("'" + text + "' is not a valid number");
        return;
    }
    if (n != Graph->fontSize) {
        // Only 8..30 is accepted as a new size. A value equal to the current size is kept without
        // this check.
        if (n < 8 || n > 30) {
            ShowMessage("Invalid Font Size");
            ShowField(e);
            return;
        }
        Graph->fontSize = n;
    }
    edited_[e] = false;
    e->Font->Color = clBlack;
}

// Each exit handler routes its own edit to the shared LeaveAxisEdit, which finds the edit's fields
// through axisEdits_.
void TPxgraphDlgForm::FirstXvalEditExit(TObject*) { LeaveAxisEdit(FirstXvalEdit); }
void TPxgraphDlgForm::LastXvalEditExit(TObject*) { LeaveAxisEdit(LastXvalEdit); }
void TPxgraphDlgForm::TickXdistEditExit(TObject*) { LeaveAxisEdit(TickXdistEdit); }
void TPxgraphDlgForm::FirstY0valEditExit(TObject*) { LeaveAxisEdit(FirstY0valEdit); }
void TPxgraphDlgForm::LastY0valEditExit(TObject*) { LeaveAxisEdit(LastY0valEdit); }
void TPxgraphDlgForm::TickY0distEditExit(TObject*) { LeaveAxisEdit(TickY0distEdit); }
void TPxgraphDlgForm::FirstY1valEditExit(TObject*) { LeaveAxisEdit(FirstY1valEdit); }
void TPxgraphDlgForm::LastY1valEditExit(TObject*) { LeaveAxisEdit(LastY1valEdit); }
void TPxgraphDlgForm::TickY1distEditExit(TObject*) { LeaveAxisEdit(TickY1distEdit); }
void TPxgraphDlgForm::FontSzEditExit(TObject*) { LeaveFontSzEdit(); }

// ---------------------------------------------------------------- immediate controls

template <class T>
void TPxgraphDlgForm::Apply(T& field, T value) {
    // Immediate controls redraw at once, unlike the numeric and label edits, which only store
    // their values.
    field = value;
    Redraw();
}

void TPxgraphDlgForm::ApplyTickType(TTicksType TPxgraph::*field, TRadioGroup* rgr) {
    const int i = rgr->ItemIndex;
    // An ItemIndex of -1 (no selection) or one beyond ttDotted is ignored.
    if (!loading_ && Graph && i >= 0 && i <= ttDotted) Apply(Graph->*field, TTicksType(i));
}
void TPxgraphDlgForm::ApplyColor(TColor TPxgraph::*field, TColorBox* box) {
    if (!loading_ && Graph) Apply(Graph->*field, TColor(box->Selected));
}

void TPxgraphDlgForm::axXtickTypeRGrClick(TObject*) { ApplyTickType(&TPxgraph::tickTypeXax, axXtickTypeRGr); }
void TPxgraphDlgForm::axY0tickTypeRGrClick(TObject*) { ApplyTickType(&TPxgraph::tickTypeY0ax, axY0tickTypeRGr); }
void TPxgraphDlgForm::axY1tickTypeRGrClick(TObject*) { ApplyTickType(&TPxgraph::tickTypeY1ax, axY1tickTypeRGr); }
void TPxgraphDlgForm::axXcolorBoxChange(TObject*) { ApplyColor(&TPxgraph::axXcolor, axXcolorBox); }
void TPxgraphDlgForm::axY0colorBoxChange(TObject*) { ApplyColor(&TPxgraph::axY0color, axY0colorBox); }
void TPxgraphDlgForm::axY1colorBoxChange(TObject*) { ApplyColor(&TPxgraph::axY1color, axY1colorBox); }
void TPxgraphDlgForm::PanelColorBoxChange(TObject*) { ApplyColor(&TPxgraph::panelColor, PanelColorBox); }
void TPxgraphDlgForm::NotesColorBoxChange(TObject*) { ApplyColor(&TPxgraph::fontColor, NotesColorBox); }

void TPxgraphDlgForm::ShowChBoxClick(int N) {
    // The checked state is converted to bool before it is stored in the curve's show flag.
    if (!loading_ && Graph) Apply(Graph->graphAttr[N].show, bool(ShowChBox[N]->Checked));
}
void TPxgraphDlgForm::Y1ChBoxClick(int N) {
    if (!loading_ && Graph) Apply(Graph->graphAttr[N].useY1, bool(Y1ChBox[N]->Checked));
}
void TPxgraphDlgForm::GrTpComBoxChange(int N) {
    const int i = GrTpComBox[N]->ItemIndex;
    // An ItemIndex of -1 (no selection) or one beyond gtVarVal is ignored.
    if (!loading_ && Graph && i >= 0 && i <= gtVarVal) Apply(Graph->graphAttr[N].grType, TGraphType(i));
}
void TPxgraphDlgForm::ColorBoxChange(int N) {
    if (!loading_ && Graph) Apply(Graph->graphAttr[N].color, TColor(ColorBox[N]->Selected));
}
// Width and figure size: the text as an integer (1 when it is not a number); only 1..50 is taken.
void TPxgraphDlgForm::WidthComBoxChange(int N) {
    // The field pointer is null while no graph is bound, and ApplySize then writes nothing.
    ApplySize(Graph ? &Graph->graphAttr[N].width : nullptr, WidthComBox[N]);
}
void TPxgraphDlgForm::SzComBoxChange(int N) { ApplySize(Graph ? &Graph->graphAttr[N].figSize : nullptr, SzComBox[N]); }
void TPxgraphDlgForm::ApplySize(int* field, TComboBox* box) {
    // The text is parsed even while loading, but loading_ then blocks the write. "7" stores 7,
    // while "0" or "60" is ignored. Empty or non-numeric text stores 1.
    const int v = StrToIntDef(box->Text, 1);
    if (!loading_ && field && v >= 1 && v <= 50) Apply(*field, v);
}

// ---------------------------------------------------------------- label edits

void TPxgraphDlgForm::CaptionEditExit(TObject*) {
    // The caption and labels are stored on exit without a redraw, and empty text is accepted.
    if (Graph) Graph->Caption = CaptionEdit->Text;
}
void TPxgraphDlgForm::XaxisEditExit(TObject*) {
    if (Graph) Graph->axXlab = XaxisEdit->Text;
}
void TPxgraphDlgForm::Y0axisEditExit(TObject*) {
    if (Graph) Graph->axY0lab = Y0axisEdit->Text;
}
void TPxgraphDlgForm::Y1axisEditExit(TObject*) {
    if (Graph) Graph->axY1lab = Y1axisEdit->Text;
}
