// Track window: one track of the main window's table at a time, in one graph.
#pragma once

#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"
#include "PxgraphClass.h"
#include "tracks/Spot.h"

#include <memory>

class TGraphForm : public TForm {
public:
    explicit TGraphForm(TComponent* Owner);
    ~TGraphForm() override;

    TStatusBar* StBar;   // one panel: the mouse read-out
    // PopupMenu: the control's popup-menu member, set to the window's popup menu.
    TMenuItem *GraphSettings, *SaveDataAsTXT, *RemoveEndsM, *RemoveFirstVal, *RemoveEndVal;
    TMainMenu* MainMenu;
    TMenuItem *FileMenu, *SaveAsTXT, *RemoveEnds, *PrintGraph;
    TMenuItem *SettingsMenu, *SetGraph, *AutoYscale, *UseRelativeXY, *DynamicXY, *Correct9percent;
    TMenuItem *ShowMenu, *IntensityXY, *Show_MSD_dT, *ShowDistAutoCorr, *ShowXverYgraph, *ShowYverIntens, *ShowDrift,
        *ShowVelocity;
    TTimer* GraphTimer;   // 50 ms: the dynamic X-Y display

    static constexpr int kRows = 10;
    static constexpr int kRowLen = 100000;
    std::unique_ptr<TPxgraph> PxgraphOwned;
    TPxgraph* Pxgraph = nullptr;               // the window's graph (owned above)
    bool dataReady = false;                    // a view has been built
    int firstSelected = 0, lastSelected = 0;   // point indices of the selection's ends
    int anchorX = 0, anchorY = 0;              // last mouse position used for panning, client pixels
    int increase = 0;                          // points shown by the dynamic X-Y display
    float data[kRows][kRowLen] = {};           // the graph's matrix: row 0 X, rows 1 .. 9 curves
    double maxY0 = 0, maxY1 = 0, minY0 = 0, minY1 = 0;

    // Builds and draws the checked view for a track of the main window's table.
    void ShowTrack(const glidex::SPOT& track);
    // ---- analysis views (the track is a record of the main window's table) ----
    bool ShowDualTrack(const glidex::SPOT& track);   // pair view; false when never co-localised
    void Calc_MSD_dT(const glidex::SPOT& track);     // ln MSD over ln lag with a weighted line fit
    // MSD (µm²) and Dlat (µm²/s) per lag 1 … len/2 − 1; the mean Dlat over lags from 2.
    double CalcMSDandDlatOverDeltaT(float* x, float* y, float* MSD, float* Dlat, float dT, int len);
    void CalcDistAutoCorr(const glidex::SPOT& track);   // histogram of pairwise distance differences
    void DrawXverYgraph(const glidex::SPOT& track);
    void MakeYverIntGraph(const glidex::SPOT& track);
    void DrawDrift();         // the main window's recorded drift
    void ShowFusedTracks();   // all selected tracks as one path
    // Velocity row and its running SD over points first .. last - 1 (rows 0 .. 4 as given); mean µm/s.
    float CalcVelocity(float* time, float* x, float* y, float* vel, float* var, int first, int last);

    // ---- window events ----
    void FormResize(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void GraphTimerTimer(TObject* Sender);

    // ---- menu commands ----
    void GraphSettingsClick(TObject* Sender);
    void SaveDataAsTXTClick(TObject* Sender);
    void RemoveEndsClick(TObject* Sender);
    void RemoveFirstValClick(TObject* Sender);
    void RemoveEndValClick(TObject* Sender);
    void PrintGraphClick(TObject* Sender);
    void AutoYscaleClick(TObject* Sender);
    void UseRelativeXYClick(TObject* Sender);
    void DynamicXYClick(TObject* Sender);
    void Correct9percentClick(TObject* Sender);
    void ShowViewClick(TObject* Sender);   // the Show menu's radio items
    void ShowVelocityClick(TObject* Sender);

private:
    glidex::SPOT* CurrentTrack();   // the main window's track curSpot; null without one
    void Redraw();                  // ShowTrack with the current track
    void IntensityXYView(const glidex::SPOT& t);
    void SetAxes(bool autoY);   // ranges and ticks of the Intensity+XY view
    // Axis range and tick distance for n intervals; a range the graph cannot draw is mended first
    // (glidex::MendRange around value); the tick comes from tickArg while it is a usable part of the span.
    static void SetRange(double& lo, double& hi, double& tick, double n, double value, double tickArg);
    // X-Y and intensity-Y views: rows 0 .. 3, the fit, the dynamic limit; returns the fit's offset.
    double LineView(const glidex::SPOT& t, bool intensity);
};
extern TGraphForm* GraphForm;

// Where the track window opens, in screen pixels: beside the main window (right of it, else left of
// it, else below it) at 900 x 600 client pixels, narrower or lower where only that much room is left
// (at least 640 x 480), else over the right part of the main window; always within the screen, with
// room above for the window's title bar. `main` is the main window's outer rectangle, `frame` the
// height the track window adds to its client area (menu bar).
struct WindowPlace {
    int left = 0, top = 0, clientWidth = 0, clientHeight = 0;
};
WindowPlace TrackWindowPlace(const TRect& main, int frame, int screenWidth, int screenHeight);
