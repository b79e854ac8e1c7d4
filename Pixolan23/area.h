// The measurements window: time courses of the region statistics and of the analysis windows, and the
// motion measures of one track (velocity, MSD, Dlat) that the tracking window uses too.
#pragma once

#include <functional>
#include <memory>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"

class TPxgraph;

constexpr int kAreaRows = 10;        // rows of the window's matrix: row 0 X values, rows 1..9 curves
constexpr int kAreaPoints = 10000;   // points per row
constexpr int kAreaMaxRecLen = 9999;

class TAreaForm : public TForm {
public:
    explicit TAreaForm(TComponent* Owner);
    ~TAreaForm() override;

    // ---- controls ----
    TStatusBar* StBar;
    TMainMenu* MainMenu;
    TPopupMenu* PopMenu;
    TSavePictureDialog* SaveBmpDlg = nullptr;   // made with the exports
    TSaveDialog* SaveDlg = nullptr;

    // ---- menu items ----
    TMenuItem *FileMenu, *SaveBmp, *SaveTXT, *Print, *SetAxis, *SaveEventTXT;
    TMenuItem *ShowMenu, *ShowIntens, *ShowXY, *ShowGreenRedVel, *ShowRMSDverTime, *MSDver_dT, *ShowIntXY, *Show1ver2,
        *ShowVelocity, *FirstDeriv, *ShowStageXYZ, *ShowDisplacmentsDistr;
    TMenuItem *FilterMenu, *Med3pt, *Med5pt, *Med7pt, *Demp10, *Demp5;
    TMenuItem *SettingsMenu, *ShowAbsVals, *StretchedGraphs, *AutoScaling, *ShowSpotInt, *RiseDrop, *SetFitLen,
        *SubtractGreenRed, *SetBleachRate, *ShowRatio1324, *SetMSDfitLen;
    TMenuItem *SetGraph, *StretchGraph, *CalcVar, *FitRecovery, *FitBleaching, *CalcKdiff, *CutTrack, *FitSpotsCurve,
        *SaveXYasRef, *CorrectBleach, *Calc31ratio, *TrackBead;

    // ---- the graph and its data ----
    std::unique_ptr<TPxgraph> PxgraphOwned;
    TPxgraph* Pxgraph;                      // the window's graph (owned above)
    float data[kAreaRows][kAreaPoints]{};   // row 0: X of every point (s), row g: curve g
    // Work tables of the motion views, kept with the window: MSD (µm²) and Dlat (µm²/s) per lag, and the
    // jump of each point from the one before (µm). Each view fills what it reads.
    float lagMsd[kAreaPoints]{}, lagDlat[kAreaPoints]{}, jumps[kAreaPoints]{};

    bool badObject = false, selected = false;
    int fitLen = 60;                           // points of the sliding line fit of the rise and drop search
    int MSDfitLen = 20;                        // MSD lags of the weighted fit
    int ticksX = 5, ticksY = 5;                // wanted tick intervals (Pixolan23-L uses 6, see TicksX/TicksY)
    int recLen = 0;                            // valid points in data
    int firstSelected = 0, lastSelected = 0;   // data indices of the mouse selection
    int anchorX = 0, anchorY = 0;
    int firstIndex = 0, lastIndex = 0;
    double linRegSlope = 0;                     // slope of the last line fit that had a spread of X
    double linVelocity = 0;                     // µm/s
    double firstSelTime = 0, lastSelTime = 0;   // s
    double bleachRate = 0.02;                   // 1/s
    double maxY0 = 0, minY0 = 0, maxY1 = 0, minY1 = 0;
    double R2 = 0;
    double riseRate = 0, dropRate = 0;     // counts/s
    double riseTime0 = 0, dropTime0 = 0;   // s

    // ---- curves ----
    void SetData();
    void FormPaint(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void Stat();
    void ShowIntensClick(TObject* Sender);
    void ShowXYClick(TObject* Sender);
    void ShowIntXYClick(TObject* Sender);
    void Show1ver2Click(TObject* Sender);
    void ShowRMSDverTimeClick(TObject* Sender);
    void ShowVelocityClick(TObject* Sender);
    void StretchedGraphsClick(TObject* Sender);
    void AutoScalingClick(TObject* Sender);
    void RiseDropClick(TObject* Sender);
    void SubtractGreenRedClick(TObject* Sender);
    void ShowAbsValsClick(TObject* Sender);
    void ShowSpotIntClick(TObject* Sender);
    void ShowRatio1324Click(TObject* Sender);
    void ShowStageXYZClick(TObject* Sender);
    void TrackBeadClick(TObject* Sender);
    void FitRiseAndDrop();   // rise and drop search on curve 2 (intensity mode)
    void SetBeadData();      // the main window's current bead as diameter and edge time course (areaLinks.cpp)
    static double Rounding(double x, int n);
    static void FindMinMax(int n, float* values, double* min, double* max);

    // ---- motion measures ----
    float CalcVelocity(float* t, float* x, float* y, int n);
    void CalcVelocityOnGraph();
    double CalcMSD(float* x, float* y, int first, int last);
    double CalcDlat(float* x, float* y, float* msd, float* dlat, float dT, int n);
    float LinReg(float* x, float* y, float* out, int n);
    float LinRegWeight(float* x, float* y, float* w, float* out, int n);
    void ShowAverMSD(float* msd, float* sd, float* nObj, int n, float dT);
    void MSDver_dTClick(TObject* Sender);
    void CalcKdiffClick(TObject* Sender);
    void RMSDverTime();
    void ShowDisplacmentsDistrClick(TObject* Sender);
    void SetMSDfitLenClick(TObject* Sender);

    // ---- mouse, keys, zoom, filters and the step finder (areaInteract.cpp) ----
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void ZoomIN();
    void ZoomOUT();
    void StretchGraphClick(TObject* Sender);
    void SetAxisClick(TObject* Sender);
    void Median(float* src, float* dst, int n);
    void Med3ptClick(TObject* Sender);
    void Med5ptClick(TObject* Sender);
    void Med7ptClick(TObject* Sender);
    void Demp10Click(TObject* Sender);
    void Demp5Click(TObject* Sender);
    void CalcVarClick(TObject* Sender);
    void FirstDerivativeClick(TObject* Sender);

    // The detection window's rows of the key map (Page Down, Page Up, Enter): set by the detection
    // window; rows whose link is empty pass the key on.
    struct DetectKeyLink {
        std::function<void()> prev, next;   // PrevPixClick, NextPixClick
        std::function<bool()> showSpots;    // its show_spots
        std::function<void()> toggleGood;   // toggle the shown spot's good mark and show it again
    } detectKeys;

    // ---- exports (areaExports.cpp) ----
    void SaveTXTClick(TObject* Sender);
    void SaveEventTXTClick(TObject* Sender);
    void SaveBmpClick(TObject* Sender);
    void PrintClick(TObject* Sender);

    // ---- track and drift links (areaLinks.cpp) ----
    void CutTrackClick(TObject* Sender);
    void SaveXYasRefClick(TObject* Sender);

    // ---- fits and corrections (areaFits.cpp) ----
    void FitRecoveryClick(TObject* Sender);
    void FitBleachingClick(TObject* Sender);
    void FitSpotsCurveClick(TObject* Sender);
    void CorrectBleachingClick(TObject* Sender);
    void SetBleachRateClick(TObject* Sender);
    void SetFitLenClick(TObject* Sender);

private:
    void BuildMenus();        // every menu of the window, from one table (area.cpp)
    void ConnectCommands();   // mouse and key handlers
    void ConnectExports();    // export dialogs
    int TicksX() const;
    int TicksY() const;
    bool MotionModeRefused();   // "Wrong mode" for the MSD views
    void AttachAndDraw();       // graph back on the canvas, XY modes unchecked, redraw
};
extern TAreaForm* AreaForm;
