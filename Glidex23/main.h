// Main window of the track-statistics program: the single owner of the data (the track table, the
// settings, the two distribution graphs with their matrices and the analyses' work arrays). Window
// methods are glue: the numbers come from the functions of tracks/ and measures/.
#pragma once

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "PxgraphClass.h"
#include "measures/Measures.h"
#include "stats/Histogram.h"
#include "tracks/Settings.h"
#include "tracks/Spot.h"

#include <cstdio>
#include <memory>

using glidex::SPOT;

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    // ---- controls, menus and dialogs ----
    TStatusBar* StatBar;
    TMainMenu* MainMenu;
    // PopupMenu: the control's popup-menu member, set to the window's popup menu.
    // Menu bar (the "Left-D_lat" menu is LeftMenu: Left is the window's position).
    TMenuItem *File, *OpenNewFile, *AddDataFile, *PrintZoom, *PrintGraphs, *SaveAsBMP, *SaveDistAsTXT, *SaveMSDdT,
        *SaveXYIntData, *SaveXYdata, *SaveIntensityData, *SaveData, *OpenXYtxt;
    TMenuItem *LeftMenu, *L_ShowIntens, *L_ShowDlat, *L_ShowMSD, *L_ShowDlatLenDistr, *L_ShowIntMobDistr,
        *L_ShowIntVelDistr, *L_ShowAngleDistr, *L_ShowAbsTrackLenDistr, *L_ShowInstantVel, *L_ShowInstIntens,
        *L_MobilitySlopeDist, *RemeberLeftGraph;
    TMenuItem *Right, *R_ShowIntens, *R_ShowDlat, *R_ShowMSD, *R_ShowRMSD, *R_ShowVelDist, *R_ShowInstantVel,
        *R_Intensity_InstantVel, *R_ShowTimeCourse, *R_ShowVelocityTime, *R_ShowDlatVerTime, *R_DistanceToNeighbDistrib,
        *R_ShowStepDistr, *RemeberRightGraph;
    TMenuItem* ShowFreq;
    TMenuItem *Settings, *DeltaTime, *IntStep, *SetDlatBin, *DistBinSet, *VelocityBinSet, *SetVelocityStep,
        *TimeMinutes, *SetStestThresh, *AutoScaling, *Time0, *UseMSDslope, *SetMSDfittingLimit, *SaveXYIntColumns,
        *PutTimeInTXTfile, *VelocityLimit, *HighVelocityThresh, *MinNumDataPointsSet, *SetDistanceLimit, *UseTimeWindow,
        *StartFrame;
    TMenuItem *Action1, *CorrectForDrift1, *RemoveEnds1, *RemoveDupicates1, *RemoveLandings1, *RemoveStaticSpots1,
        *FindDualTracks, *LeaveDualsPartsOnly, *DynamicBinding, *ShiftDown, *ShiftOneTimeStep, *LeftRightTracks,
        *MatchTracks, *NormIntensity, *NormIntenThresh;
    TMenuItem *FILTER, *IndependentPairs, *AbsoluteXspeed, *TwoStepsOnly, *StoppingSpots, *FastMovingSpots,
        *SlowMovingSpots, *NonStopSpots;
    TMenuItem *Filtering, *RunningMed3, *RunningAverage3, *RunningAverage5, *RunningAverage7, *RunningMed5;
    TMenuItem *LenSet, *ShowAll, *ShowShort, *ShowLong;
    TMenuItem *intThreshold, *All_Int, *WeakInt, *BrightInt, *SetIntThresh;
    TMenuItem *DlatSetting, *SelectAllDlat, *SelectLowDlat, *SelectHighDlat, *SetDlatThresh;
    TMenuItem *VelSet, *AllVelocities, *LowVelocities, *HighVelocities, *SetVelThresh;
    // Popup menu
    TMenuItem *SetGraph, *DecrDlatLim, *IncrDlatLim, *SaveDlatVersInt, *SaveDlatVerLen, *NextSpot, *PrevSpot,
        *ShowFusedTracks, *SaveStopTimes, *SaveDlatInstVelData, *SaveTimeBeforeBinding, *SaveBoundTime,
        *SaveGreenBindingSpots, *SaveGreenSplittingSpots, *MGaussFit, *CorrectBleaching;
    TOpenDialog* OpenDlg;             // PXI files to read
    TSaveDialog* SavePXIdlg;          // PXI file to write
    TOpenDialog* OpenTXTdlg;          // text track to import
    TSaveDialog* SaveDlg;             // text exports
    TSavePictureDialog* SaveBmpDlg;   // the two graphs as one BMP
    TPrintDialog* PrintDialog;
    TTimer* Timer;   // 500 ms after start: asks for the frame interval

    // ---- track table, counters and state ----
    glidex::SpotTable spotTable;                   // owns the records; null when it could not be allocated
    SPOT* spot = nullptr;                          // the track table (glidex::kTableRecords records)
    int objNum = 0;                                // tracks in the table
    int numOFgood = 0;                             // selected tracks
    int curSpot = 0;                               // track shown in the track window
    bool dataReady = false;                        // the graphs hold results and may be painted
    bool dualsDone = false;                        // "Find Dual Tracks" has run since the last read
    bool format2016 = false, format2022 = false;   // record layout of the last file read
    bool save_InstVel_Dlat_data = false;           // pending export of instantaneous velocities
    FILE* outfile = nullptr;                       // its open file
    int Xpos = 0;                                  // last horizontal mouse position, pixels

    // ---- settings: one plain struct, reachable under the window's member names ----
    glidex::GlidexSettings settings;
    double& dTime = settings.dTime;         // frame interval, s
    double& timeMult = settings.timeMult;   // s -> displayed time unit
    String& timeUnit = settings.timeUnit;
    String& DlatUnit = settings.DlatUnit;
    int& pointThresh = settings.pointThresh;   // points
    double& intThresh = settings.intThresh;    // counts per pixel
    double& DlatSet = settings.DlatSet;        // µm²/s
    double& velThresh = settings.velThresh;    // µm/s
    double& StestThresh = settings.StestThresh;
    double& lowVelThresh = settings.lowVelThresh;     // µm/s
    double& highVelThresh = settings.highVelThresh;   // µm/s
    int& minNumDataPoints = settings.minNumDataPoints;
    int& velStep = settings.velStep;              // frames
    int& filterLen = settings.filterLen;          // points
    int& fitMSDupTo = settings.fitMSDupTo;        // lags
    int& startFrame = settings.startFrame;        // frame
    double& distLimit = settings.distLimit;       // µm
    double& intBin = settings.intBin;             // counts per pixel
    double& DlatBin = settings.DlatBin;           // µm²/s
    double& velBin = settings.velBin;             // µm/s
    double& distanceBin = settings.distanceBin;   // nm
    int& printZoom = settings.printZoom;
    bool& useZ = settings.useZ;                          // the last file held 3-D tracks
    float (&time)[glidex::kTimeTable] = settings.time;   // frame-time table, s (or min)

    // ---- graphs and their data ----
    static constexpr int kRows = 7;   // row 0 X, rows 1 .. 6 curves
    static constexpr int kRowLen = 10000;
    std::unique_ptr<TPxgraph> LeftGraphOwned, RightGraphOwned;
    TPxgraph* LeftGraph = nullptr;    // the left graph (owned above)
    TPxgraph* RightGraph = nullptr;   // the right graph (owned above)
    float leftData[kRows][kRowLen] = {};
    float rightData[kRows][kRowLen] = {};
    float data[kRows][kRowLen] = {};   // scratch rows of the analyses

    // ---- work arrays and results of the analyses ----
    float msd[glidex::kTimeTable] = {};    // µm² per lag
    float Dlat[glidex::kTimeTable] = {};   // µm²/s per lag
    float count[glidex::kTimeTable] = {};
    float msdSD[glidex::kTimeTable] = {};
    float filter[glidex::kTimeTable] = {};
    float fitInput[2000] = {}, fitOutput[2000] = {}, dataX[2000] = {};
    double driftX[10001] = {}, driftY[10001] = {};
    double linRegSlope = 0;   // slope of the last straight-line fit
    double maxTimeSec = 0;    // largest point time of the loaded data, s
    double averInt = 0, intSD = 0, gaussMax = 0;
    double averDlat = 0, DlatSD = 0;
    int maxMSDlen = 0;
    double averVel = 0;
    int firstBin = 0, lastBin = 0;
    double stepFit = 0, stepSigma = 0, noiseSigma = 0;
    double amp0fit = 0, amp1fit = 0, amp2fit = 0, amp3fit = 0, bestStepFit = 0;

    // ---- window events ----
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    void TimerTimer(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);

    // ---- per-track measures (the window's settings and check marks) ----
    // The settings with the measures' check marks taken from the menu.
    const glidex::GlidexSettings& MeasureSettings();
    double SpotMSD_Dlat(SPOT* track, float* msd_um2, float* Dl, float dT);
    void CalcMSDandDlat(float* X, float* Y, float* msd_um2, int n);
    float CalcVelocity(SPOT* track);
    float CalcStest(float* I, int n, float* up, float* down, int* stepPoint);
    float CalcSlope(float* X, float* Y, int n, int L);
    float LinReg(float* x, float* y, int n);                               // slope -> linRegSlope
    float LinRegWeight(float* x, float* y, float* w, float* fit, int n);   // slope -> linRegSlope
    double LeastSq(float* a, float* b, int from, int to);
    static double Gauss(double x, double sigma);
    static double Rounding(double value, int decimals);
    // The measure pass of one track (withMobility false for the text import).
    void MeasureTrack(SPOT& track, bool withMobility);

    // ---- selection hub: draws the chosen analyses into both graphs ----
    void CalcDist(SPOT* tracks);
    int CheckGoodSpots();       // marks `selected`, sets numOFgood and the status bar
    void CheckForStops();       // stop runs of every track
    void CheckForFastSpots();   // fastMoving and nonStop of every track
    void FilterCaps();          // caption of the FILTER menu
    // Histogram of n values into nBins bins of binSize from origin (percent of n with percent);
    // returns the sum of the binned values / n (0 for n 0).
    double Distribution(float* values, float* hist, float binSize, float origin, int nBins, int n, bool percent);
    // Axis ranges of a graph, each tick distance RoundTickDist(last - first, nTicks).
    void SetAxis(TPxgraph* graph, float xFirst, float xLast, float y0First, float y0Last, float y1First, float y1Last,
                 int nTicks);
    // ---- analyses: each fills one graph from the selected tracks ----
    // The hub runs one view into one graph: the view's routine starts from a cleared scratch matrix and,
    // when the graph showed another view before, from the curve attributes the graph had at start; the
    // graph's rows the view does not fill are cleared afterwards (the kept row of "Remember Graph" stays
    // while it holds a remembered curve), and a refused view shows its empty axes with the refusal.
    void CalcDlatDist(SPOT* tracks, TPxgraph* graph);
    // Row r of a graph's data matrix.
    static float* GraphRow(TPxgraph* g, int r) { return g->data + std::size_t(r) * std::size_t(g->sizeX); }
    // Rows 0 .. rows - 1 of `data` into the graph's matrix, whole rows (the view has filled them).
    void CopyRows(TPxgraph* graph, int rows);
    // The view now drawn cannot be shown: the hub draws its empty axes with `note` as Note0. With
    // `message` the note is also shown in a message box.
    void RefuseView(const String& note, bool message);
    // Rows 0 and 1 of `data` (bin starts, values of bin size `bin`) as bars, or as their staircase outline
    // (at most kRowLen / 2 bins), up to the highest occupied bin `last`; sets the graph's lastXval and
    // returns the X value at the drawn end.
    float BarsOrOutline(TPxgraph* graph, int last, double bin);
    // Rows 0–4 of `data` (time, mean, its error, count; up to bin `last`) into the graph as a mean over
    // time with the count on the right axis; the X axis ends at xLast when autoscaling.
    void ShowMeanOverTime(TPxgraph* graph, int last, float xLast, float topMean, float topCount, const String& note0,
                          const String& yLabel);
    void CalcAverMSD(SPOT* tracks, TPxgraph* graph);
    void CalcIntensityDist(SPOT* tracks, TPxgraph* graph);
    void CalcMobLenDist(SPOT* tracks, TPxgraph* graph);
    void CalcIntMobDist(SPOT* tracks, TPxgraph* graph);
    void CalcIntVelDist(SPOT* tracks, TPxgraph* graph);
    void AngleDist(SPOT* tracks, TPxgraph* graph);
    void CalcAbsTrackLenDistr(SPOT* tracks, TPxgraph* graph);
    void InstVelocityDist(SPOT* tracks, TPxgraph* graph);
    void CalcInstantIntensDist(SPOT* tracks, TPxgraph* graph);
    void CalcMobSlopeDist(SPOT* tracks, TPxgraph* graph);
    void DistanceFromOrigin(SPOT* tracks, TPxgraph* graph);
    void AverVelDist(SPOT* tracks, TPxgraph* graph);
    void CalcIntInstVelDist(SPOT* tracks, TPxgraph* graph);
    void IntensVersTime(SPOT* tracks, TPxgraph* graph);
    void VelocityTime(SPOT* tracks, TPxgraph* graph);
    void DlatVersTime(SPOT* tracks, TPxgraph* graph);
    void DistanceToNeighbDist(SPOT* tracks, TPxgraph* graph);
    void CalcStepDist(SPOT* tracks, TPxgraph* graph);
    // Pair-difference histograms of the selected tracks (X into P bins 1 .. 1999, Y into Q bins 0 .. 1999, nm
    // differences in bins of distanceBin); returns the pairs counted in P.
    long long CalcPDF(SPOT* tracks, float* P, float* Q);
    void FFT(float* a, int nn, int isign);           // glidex::FFT
    void MultiGaussFit(float* y, float* x, int n);   // four-Gaussian step fit into the fit members
    // Exponential decay of fixed amplitude fitted to y over x (glidex::ExpDecayTau); tau in x's units.
    double CalcTau(float* x, float* y, float* fit, int n);
    // Gaussian of width intSD and the histogram's area (num values) fitted to rows 0 and 1 of `data` up to
    // the graph's lastXval: the curve goes to row 2, its centre to gaussMax.
    void GaussFit(TPxgraph* graph, long long num);

    // ---- menu commands ----
    // File reading and writing, text import and export
    // Reads one PXI file: with new_data the table is emptied first, else its tracks are appended.
    void OpenFile(bool new_data, const String& fileName);
    void OpenNewFileClick(TObject* Sender);
    void AddDataFileClick(TObject* Sender);
    void SaveDataClick(TObject* Sender);
    void SaveXYIntDataClick(TObject* Sender);
    void SaveXYdataClick(TObject* Sender);
    void SaveIntensityDataClick(TObject* Sender);
    void SaveTXTdata(int mode);   // points of the good tracks: 0 X, Y and I; 1 X and Y; 2 I
    void OpenXYtxtClick(TObject* Sender);
    void SaveXYIntColumnsClick(TObject* Sender);
    void PutTimeInTXTfileClick(TObject* Sender);
    // Graph output
    void PrintZoomClick(TObject* Sender);
    void PrintGraphsClick(TObject* Sender);
    void SaveAsBMPClick(TObject* Sender);
    void SaveDistAsTXTClick(TObject* Sender);
    void RemeberLeftGraphClick(TObject* Sender);
    void RemeberRightGraphClick(TObject* Sender);
    void ShowFreqClick(TObject* Sender);
    void SetGraphClick(TObject* Sender);
    void PrintBmp(TBitmap* bmp);                // prints a graph's picture
    std::unique_ptr<TBitmap> ComposeGraphs();   // both graph pictures as one, the window's size
    // Browsing and thresholds from the popup menu
    void DecrDlatLimClick(TObject* Sender);
    void IncrDlatLimClick(TObject* Sender);
    void NextSpotClick(TObject* Sender);
    void PrevSpotClick(TObject* Sender);
    void ShowFusedTracksClick(TObject* Sender);
    // Analyses of the two graphs
    void L_ShowIntensClick(TObject* Sender);
    void L_ShowDlatClick(TObject* Sender);
    void L_ShowMSDClick(TObject* Sender);
    void L_ShowDlatLenDistrClick(TObject* Sender);
    void L_ShowIntMobDistrClick(TObject* Sender);
    void L_ShowIntVelDistrClick(TObject* Sender);
    void L_ShowAngleDistrClick(TObject* Sender);
    void L_ShowAbsTrackLenDistrClick(TObject* Sender);
    void L_ShowInstantVelClick(TObject* Sender);
    void L_ShowInstIntensClick(TObject* Sender);
    void L_MobilitySlopeDistClick(TObject* Sender);
    void R_ShowIntensClick(TObject* Sender);
    void R_ShowDlatClick(TObject* Sender);
    void R_ShowMSDClick(TObject* Sender);
    void R_ShowRMSDClick(TObject* Sender);
    void R_ShowVelDistClick(TObject* Sender);
    void R_ShowInstantVelClick(TObject* Sender);
    void R_Intensity_InstantVelClick(TObject* Sender);
    void R_ShowTimeCourseClick(TObject* Sender);
    void R_ShowVelocityTimeClick(TObject* Sender);
    void R_ShowDlatVerTimeClick(TObject* Sender);
    void R_DistanceToNeighbDistribClick(TObject* Sender);
    void R_ShowStepDistrClick(TObject* Sender);
    void AutoScalingClick(TObject* Sender);
    // Track filters
    void AbsoluteXspeedClick(TObject* Sender);
    void TwoStepsOnlyClick(TObject* Sender);
    void StoppingSpotsClick(TObject* Sender);
    void FastMovingSpotsClick(TObject* Sender);
    void SlowMovingSpotsClick(TObject* Sender);
    void NonStopSpotsClick(TObject* Sender);
    void ShowAllClick(TObject* Sender);
    void ShowShortClick(TObject* Sender);
    void ShowLongClick(TObject* Sender);
    void All_IntClick(TObject* Sender);
    void WeakIntClick(TObject* Sender);
    void BrightIntClick(TObject* Sender);
    void SelectAllDlatClick(TObject* Sender);
    void SelectLowDlatClick(TObject* Sender);
    void SelectHighDlatClick(TObject* Sender);
    void AllVelocitiesClick(TObject* Sender);
    void LowVelocitiesClick(TObject* Sender);
    void HighVelocitiesClick(TObject* Sender);
    // Exports of Dlat, MSD, stop times, velocities and binding times
    void SaveMSDdTClick(TObject* Sender);
    void SaveDlatVersIntClick(TObject* Sender);
    void SaveDlatVerLenClick(TObject* Sender);
    void SaveStopTimesClick(TObject* Sender);
    void SaveDlatInstVelDataClick(TObject* Sender);
    void SaveTimeBeforeBindingClick(TObject* Sender);
    void SaveBoundTimeClick(TObject* Sender);
    void SaveGreenBindingSpotsClick(TObject* Sender);
    void SaveGreenSplittingSpotsClick(TObject* Sender);
    // Multi-Gaussian fit
    void MGaussFitClick(TObject* Sender);
    // Pairs and binding
    void IndependentPairsClick(TObject* Sender);
    void FindDualTracksClick(TObject* Sender);
    void LeaveDualsPartsOnlyClick(TObject* Sender);
    void DynamicBindingClick(TObject* Sender);
    void ShiftDownClick(TObject* Sender);
    void MatchTracksClick(TObject* Sender);
    // Settings
    void DeltaTimeClick(TObject* Sender);
    void IntStepClick(TObject* Sender);
    void SetDlatBinClick(TObject* Sender);
    void DistBinSetClick(TObject* Sender);
    void VelocityBinSetClick(TObject* Sender);
    void SetVelocityStepClick(TObject* Sender);
    void TimeMinutesClick(TObject* Sender);
    void SetStestThreshClick(TObject* Sender);
    void Time0Click(TObject* Sender);
    void UseMSDslopeClick(TObject* Sender);
    void SetMSDfittingLimitClick(TObject* Sender);
    void VelocityLimitClick(TObject* Sender);
    void HighVelocityThreshClick(TObject* Sender);
    void MinNumDataPointsSetClick(TObject* Sender);
    void SetDistanceLimitClick(TObject* Sender);
    void UseTimeWindowClick(TObject* Sender);
    void StartFrameClick(TObject* Sender);
    void SetIntThreshClick(TObject* Sender);
    void SetDlatThreshClick(TObject* Sender);
    void SetVelThreshClick(TObject* Sender);
    // Track editing and running filters
    void CorrectForDriftClick(TObject* Sender);
    void RemoveEndsClick(TObject* Sender);
    void RemoveDupicatesClick(TObject* Sender);
    void RemoveLandingsClick(TObject* Sender);
    void RemoveStaticSpotsClick(TObject* Sender);
    void ShiftOneTimeStepClick(TObject* Sender);
    void LeftRightTracksClick(TObject* Sender);
    void NormIntensityClick(TObject* Sender);
    void NormIntenThreshClick(TObject* Sender);
    void RunningMed3Click(TObject* Sender);
    void RunningAverage3Click(TObject* Sender);
    void RunningAverage5Click(TObject* Sender);
    void RunningAverage7Click(TObject* Sender);
    void RunningMed5Click(TObject* Sender);
    void CorrectBleachingClick(TObject* Sender);
    // Running mean of I, X and Y of every track over a centred window of n points.
    void RunningAverage(int n);
    // Running median of n values over a centred window of m points (at most 10) from input into output.
    void MedianFilter(float* input, float* output, int n, int m);
    // Dlat and vel of every track measured again (after its points or the time unit changed).
    void RemeasureDlatAndVel();

private:
    // What the hub resets when a graph changes its view: the attributes the graph had at start.
    struct CurveBase {
        bool show, useY1;
        TGraphType grType;
        int first, last, varValInd;
    };
    struct ViewBase {
        CurveBase curves[15];
        String axY1lab;
    };
    ViewBase viewBase_[2];
    const void* shownView_[2] = {nullptr, nullptr};   // the view each graph shows (a row of the view table)
    int rowsCopied_ = 0;                              // rows the running view filled
    String refusal_;                                  // why the running view is not drawn
    bool keptRowFromView_[2] = {false, false};        // the kept row holds a view's curve, not a remembered one
    bool keptRowRemembered_[2] = {false, false};      // the kept row holds a curve of "Remember Graph"
    String savedCaption_;                             // the caption a view replaced with its own text
    bool captionSaved_ = false;
    void RunView(const void* view, void (TMainForm::*routine)(SPOT*, TPxgraph*), SPOT* tracks, int side);
    void ResetView(TPxgraph* graph, int side);
    // The window's caption shows a view's text until the next run of the views.
    void ShowInCaption(const String& text);
    void RestoreCaption();
    // Mean of the step speeds of the selected tracks, as the step-speed histogram finds it (µm per time unit).
    double MeanStepSpeed(SPOT* tracks);
    // The step-speed histogram of the selected tracks (its floating origin in `origin`).
    glidex::HistogramAccumulator StepSpeedHistogram(SPOT* tracks, float& origin, FILE* out);
    void ChooseAnalysis(TMenuItem* item);
    void ChooseFilter(TMenuItem* item);
    void BuildMenus();
    void CreateDialogs();
    void SetUpGraphs();
};
extern TMainForm* MainForm;
