// TPxgraphDlgForm: the one settings dialog of all graphs of a program. GetSettings binds it to a graph
// and loads its controls; every control then writes straight into that graph. Lists, check boxes,
// colour boxes and radio groups redraw the graph at once; numeric and text edits apply on leaving the
// field (or Enter) and show at the next drawing.
#pragma once

#include "ComCtrls.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "PxgraphClass.h"
#include "StdCtrls.h"

#include <map>

class TPxgraphDlgForm : public TForm {
public:
    explicit TPxgraphDlgForm(TComponent* Owner);

    TPxgraph* Graph = nullptr;   // the graph being edited, not owned
    void GetSettings(TPxgraph* graph);

    TPageControl* PageControl1;
    TTabSheet* AxisSheet;
    TTabSheet* GraphsSheet;
    TTabSheet* LabelsSheet;

    // Tab "Axis"
    TGroupBox* XaxisGrBox;
    TGroupBox* Y0axisGrBox;
    TGroupBox* Y1axisGrBox;
    TEdit* FirstXvalEdit;
    TEdit* LastXvalEdit;
    TEdit* TickXdistEdit;
    TEdit* FirstY0valEdit;
    TEdit* LastY0valEdit;
    TEdit* TickY0distEdit;
    TEdit* FirstY1valEdit;
    TEdit* LastY1valEdit;
    TEdit* TickY1distEdit;
    TRadioGroup* axXtickTypeRGr;
    TRadioGroup* axY0tickTypeRGr;
    TRadioGroup* axY1tickTypeRGr;
    TColorBox* axXcolorBox;
    TColorBox* axY0colorBox;
    TColorBox* axY1colorBox;
    TColorBox* PanelColorBox;
    TColorBox* NotesColorBox;
    TEdit* FontSzEdit;

    // Tab "Graphs": rows N = 1..10 (element 0 unused)
    TLabel* HeaderLab1;
    TLabel* HeaderLab2;
    TLabel* NumLab[11] = {};
    TCheckBox* ShowChBox[11] = {};
    TComboBox* GrTpComBox[11] = {};
    TCheckBox* Y1ChBox[11] = {};
    TColorBox* ColorBox[11] = {};
    TComboBox* WidthComBox[11] = {};
    TComboBox* SzComBox[11] = {};

    // Tab "Labels"
    TEdit* CaptionEdit;
    TEdit* XaxisEdit;
    TEdit* Y0axisEdit;
    TEdit* Y1axisEdit;

    // Numeric edits (the nine axis edits and FontSzEdit) share the change and key handlers.
    void AxisEditChange(TObject* Sender);
    void AxisEditKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FirstXvalEditExit(TObject* Sender);
    void LastXvalEditExit(TObject* Sender);
    void TickXdistEditExit(TObject* Sender);
    void FirstY0valEditExit(TObject* Sender);
    void LastY0valEditExit(TObject* Sender);
    void TickY0distEditExit(TObject* Sender);
    void FirstY1valEditExit(TObject* Sender);
    void LastY1valEditExit(TObject* Sender);
    void TickY1distEditExit(TObject* Sender);
    void FontSzEditExit(TObject* Sender);

    void axXtickTypeRGrClick(TObject* Sender);
    void axY0tickTypeRGrClick(TObject* Sender);
    void axY1tickTypeRGrClick(TObject* Sender);
    void axXcolorBoxChange(TObject* Sender);
    void axY0colorBoxChange(TObject* Sender);
    void axY1colorBoxChange(TObject* Sender);
    void PanelColorBoxChange(TObject* Sender);
    void NotesColorBoxChange(TObject* Sender);

    // Curve rows: N is the row (and curve) number.
    void ShowChBoxClick(int N);
    void GrTpComBoxChange(int N);
    void Y1ChBoxClick(int N);
    void ColorBoxChange(int N);
    void WidthComBoxChange(int N);
    void SzComBoxChange(int N);

    void CaptionEditExit(TObject* Sender);
    void XaxisEditExit(TObject* Sender);
    void Y0axisEditExit(TObject* Sender);
    void Y1axisEditExit(TObject* Sender);

private:
    enum class AxisPart { First, Last, Tick };
    struct AxisEdit {
        double TPxgraph::*first;
        double TPxgraph::*last;
        double TPxgraph::*tick;
        AxisPart part;
        bool cutToThreeDecimals;   // shown as trunc(v * 1000) * 0.001
        const char* rejected;      // message when the new value reverses the range
        const char* reduced;       // message when the tick distance is coarsened to 200 ticks
    };
    void BuildAxisTab();
    void BuildGraphsTab();
    void BuildLabelsTab();
    TEdit* MakeNumEdit(TWinControl* parent, int left, int top, TNotifyEvent onExit);
    // Shows the graph's value in the edit, black; unshortened: without the 3-decimal cut.
    void ShowField(TEdit* e, bool unshortened = false);
    void LeaveAxisEdit(TEdit* e);
    void LeaveFontSzEdit();
    void LeaveEdit(TEdit* e);
    void Redraw();
    template <class T>
    void Apply(T& field, T value);   // writes a graph field and redraws
    void ApplyTickType(TTicksType TPxgraph::*field, TRadioGroup* rgr);
    void ApplyColor(TColor TPxgraph::*field, TColorBox* box);
    void ApplySize(int* field, TComboBox* box);
    void SetRowVisible(int N, bool visible);

    std::map<const TEdit*, AxisEdit> axisEdits_;
    std::map<const TEdit*, bool> edited_;   // text changed by the user since it was last shown or applied
    bool loading_ = false;                  // controls are being set from the graph
};

extern TPxgraphDlgForm* PxgraphDlgForm;
