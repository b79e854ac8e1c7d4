// The profile window: the green (and red) intensity profile along the main window's profile line,
// its statistics, edge finding with a stepped edge model, and text, picture and printer exports.
#pragma once

#include <memory>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"

class TPxgraph;

class TProfForm : public TForm {
public:
    explicit TProfForm(TComponent* Owner);
    ~TProfForm() override;

    TStatusBar* StBar;
    TPopupMenu* PpMenu;
    TMenuItem *SetAxis, *SaveTxt, *SaveBmp, *Scale, *Print, *FindEdges, *SaveEdgesAsTXT, *BeadEdges, *AutoScalingY;
    TSaveDialog* SaveTxtDlg;
    TSavePictureDialog* SaveBmpDlg;

    std::unique_ptr<TPxgraph> PxgraphOwned;
    TPxgraph* Pxgraph;   // the window's graph; its data is the main window's prof

    bool show_um = true;                   // X axis in µm when the record has a pixel size
    int edgeWidth = 5;                     // profile points per regression window of the edge finding
    int ticksX = 5, ticksY = 5;            // wanted ticks, recomputed on resize (Pixolan23-L: see SetData)
    float left[10000]{}, right[10000]{};   // edges per frame, units of the distance row

    // Least-squares line y = b + k x; reads nothing of the window.
    void LinearRegression(float* x, float* y, int n, double* b, double* k);
    static double Rounding(double val, int digits);

    void SetData();
    void Stat();
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormClose(TObject* Sender, TCloseAction& Action);

    void SetAxisClick(TObject* Sender);
    void SaveTxtClick(TObject* Sender);
    void SaveBmpClick(TObject* Sender);
    void ScaleClick(TObject* Sender);
    void PrintClick(TObject* Sender);
    void FindEdgesClick(TObject* Sender);
    void SaveEdgesAsTXTClick(TObject* Sender);
    void BeadEdgesClick(TObject* Sender);
    void AutoScalingYClick(TObject* Sender);

private:
    void BuildMenus();
    void RedrawGraph();   // Stat and DrawBmp while a profile is there
    void WriteText(const String& text);
};
extern TProfForm* ProfForm;
