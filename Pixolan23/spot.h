// The automatic tracking window: detected pixels and spots, the track table, red spots, the spot
// map, the per-frame track arrays, the detection and linking settings, and the work maps. The main
// window, the measurements window and the detection window read and write its members directly.
// The records of its tables (SPOT, DOT) and their sizes are in linking/TrackRecords.h: code that
// needs only those includes that header. Which spot*.cpp file holds what: README.md, Layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "detection/Filaments.h"
#include "detection/SpotDetect.h"
#include "linking/TrackPasses.h"
#include "linking/TrackRecords.h"

class TPxgraph;

// Why the passes refuse a record whose pixel size the open refused.
inline constexpr const char* kNoTrackingScale =
    "NO Tracking: the pixel size (nm/pix) in this record is missing or wrong";

class TSpotForm : public TForm {
public:
    explicit TSpotForm(TComponent* Owner);
    ~TSpotForm() override;

    // ---- measures shared with the measurements window (plain-data work in measures/) ----
    // Histogram of limD values into limO bins of stepSz from 0; the largest value, or 0 after the
    // on-image message "Distribution - val < 0.0" or "Too many bins" (or when no value is above 0).
    float Distribution(float* data, float* xVals, float* yVals, int limD, int limO, float stepSz);
    // Coefficient of determination of the line fit of y over x, points first .. last - 1.
    double R2calc(int first, int last, float* x, float* y);
    // v rounded to d decimals; an exact half rounds toward zero.
    static double Rounding(double val, int digits);
    // Tracked data as text: mode 0 intensity, X and Y; 1 X and Y; 2 intensity.
    void SaveTXTdata(int mode);

    // ---- controls ----
    TMainMenu* MainMenu;
    TPopupMenu* GraphPopup;
    TStatusBar* StatBar;   // one panel
    TSaveDialog *SaveDlg, *SaveDataDlg;
    TOpenDialog* OpenDlg;
    TSavePictureDialog* SaveBmpDlg;

    // ---- pop-up menu ----
    TMenuItem *SetGraphs, *RefreshSpots, *LinkTracks, *SavePXIfile, *ReadPXIpopup, *SaveGraphAsBMP, *ShowSpread,
        *TrackFilaments, *CalculateDrift, *TwoCamSpotMatch, *ShiftLeftHalf, *CorrectSpotDrift;
    // ---- main menu ----
    TMenuItem *Detect, *Tracking, *Settings, *ShowMenu, *DataMenu;
    TMenuItem *MaxRadius, *MinTrack, *SensThr, *ClustThr, *SetFWHM, *UseMSDfit, *SubtractBkgr, *SetFittingStep,
        *LinkTracksInBatchMode, *StrictJumpLimit, *ExtendedTracking, *TrackNumbers, *SpotMap, *TwoColorTracks,
        *AutoScaling, *AutoBinSize, *SetLeftBinSize, *SetRightBinSize, *QuadratSizeEdit, *SaveMSDdTasCSV;
    TMenuItem *ShowDiffMap, *VelocityMap, *TrackMap, *ShowTracks, *TracksInTime, *PrevSp, *NextSp, *ShowSpots,
        *ShowExtrems, *CurrentSpots, *ShowDensityMap, *JumpsDistr, *ShowMSDdT, *ShowRMSDverTime, *ShowVelDist,
        *IntensDistr, *ShowSpotPositions, *MobilityFromCenter;
    TMenuItem *SaveXYInt, *ReadPXIfile, *SaveDistribTXT, *SaveTrackedTXT, *IncludeTime, *SaveXYIntColumns,
        *SavePixelCoordinates, *SaveIntXYasTXT, *SaveXYasTXT, *SaveIntAsTXT, *SaveVelocityTXT, *SaveDlatOutlineDistTXT,
        *SaveCurSpots, *LinkTracksL, *SaveIntensityDistributionInRecord, *SaveSpotsInMap, *SelectedOnly, *SaveRedInt,
        *SpotsROIonly, *CalcGridMobility, *OldPXIformat;

    // ---- graphs ----
    std::unique_ptr<TPxgraph> PxgraphLeft;    // intensity distribution
    std::unique_ptr<TPxgraph> PxgraphRight;   // distance, Dlat or velocity distribution
    float leftData[5][2000]{}, rightData[5][2000]{};

    // ---- tables (spot, mSpot and redSpot hold kMaxSpotsL entries in Pixolan23-L) ----
    std::vector<SPOT> pix;       // detected pixels of the last detection
    std::vector<SPOT> spot;      // spots of the last detected frame; later one summary per closed track
    std::vector<SPOT> mSpot;     // the track table
    std::vector<SPOT> redSpot;   // fitted spots of the current red frame
    std::vector<DOT> dot;        // the spot map
    SPOT* obj = nullptr;         // table browsed by the track commands
    int numOFspots = 0, detectPixs = 0, mSpotNum = 0, numOfClosed = 0, numOfNew = 0, redSpotNum = 0;
    int spotsInMap = 0;
    int curObj = 0;   // track shown in the measurements window

    // ---- record and settings ----
    int maxFrNum = 0;           // frames analysed, at most kMaxTimes; length of the per-frame arrays
    int sizeX = 0, sizeY = 0;   // current frame, pixels
    int minTrackLen = 20;       // points
    int sensThr = 10;           // Q threshold of detection; amplitude threshold sensThr * 0.5 counts per pixel
    int clustThr = 300;         // brightness limit of a single spot, counts per pixel
    int maxRad = 5;             // linking radius, pixels; above 6 the large-radius linking
    int rejectRad = 0, rejectInt = 0, closeToEdge = 0, shortenTracks = 0;
    int MSDlen = 0;
    int Xpos = 0;         // last mouse x over the client area
    double scaleUm = 0;   // µm per pixel of the current frame
    double leftBinSize = 10, rightBinSize = 0.05;
    double leftBin = 0, rightBin = 0, averDist = 0, averIntens = 0, averVel = 0;
    double quadratSizeUm = 2;
    double shiftXum = 0, shiftYum = 0, scaleX = 1.0, scaleY = 1.0;
    double areaSize = 0;
    double dTime = 0;          // s
    float time[kMaxTimes]{};   // frame times, s
    float MSD[5000]{}, Dlat[5000]{}, avMSD[5000]{}, avDlat[5000]{}, nMSD[5000]{}, tm[5000]{}, msdSD[5000]{};
    float corrX[kMaxTimes]{}, corrY[kMaxTimes]{};   // drift per frame, µm
    float dummy[kMaxTimes]{};

    // ---- work maps (kMapPixels entries, index x + y * sizeX; null when they could not be had) ----
    std::unique_ptr<std::uint16_t[]> curMap;   // spot whose centre lies at the pixel, kNoMapEntry = none
    std::unique_ptr<float[]> spMap;            // track that took a spot at the pixel, 65000 = none
    std::unique_ptr<float[]> diffBuf;          // mobility map
    float* intensDistr = nullptr;              // maxFrNum rows of 100 bins
    std::unique_ptr<int[]> bigBuf, newBuf;
    // Rows of the left graph when a radial profile has more radii than leftData holds.
    std::vector<float> profileRows;

    // ---- filament detection ----
    std::uint8_t mask19[19][19]{};   // 2: dx²+dy² < 10, 1: 10 <= dx²+dy² < 90, else 0
    float min19 = 0, max19 = 0;      // class-1 and class-2 cells of mask19
    pxdet::ActinMasks actinMask;     // oriented filament masks (actinMask.m[10][19][19]), 8 used

    // ---- state ----
    bool showSpots = true, data_ready = false, diffCompleted = false, showDlat = false, tracksReady = false,
         showPairs = false, diffMapReady = false;
    // tm holds lag times of the track measures run on the loaded tracks.
    bool lagTimesMeasured = false;

    // Bytes the per-frame arrays may take together (tests lower it to see a refusal).
    std::size_t frameArrayLimit = SIZE_MAX;

    // ---- window, tables and settings ----
    void RefreshLabels();
    void AllocBuf();
    void FormClose(TObject* Sender, TCloseAction& Action);
    void FormResize(TObject* Sender);
    void FormPaint(TObject* Sender);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);   // to the main window's keys
    void MaxRadiusClick(TObject* Sender);
    void MinTrackClick(TObject* Sender);
    void SensThrClick(TObject* Sender);
    void ClustThrClick(TObject* Sender);
    void SetFWHMClick(TObject* Sender);
    void SetFittingStepClick(TObject* Sender);
    void ExtendedTrackingClick(TObject* Sender);
    void TrackFilamentsClick(TObject* Sender);
    void SubtractBkgrClick(TObject* Sender);
    void StrictJumpLimitClick(TObject* Sender);
    // True when the work maps exist; otherwise shows the allocation message again.
    bool MapsReady();
    // Number of track slots with per-frame arrays in this build.
    int TrackSlots() const;
    // Per-frame arrays of the track slots: true while held.
    bool FrameArraysHeld() const { return frameBlock_[0] != nullptr; }

    // ---- spot detection (on the main window's frames; the work is in detection/) ----
    // What detection reads of the settings now in force.
    pxdet::DetectSettings DetectionSettings() const;
    int DetectGaussSpots(int bX, int eX, int bY, int eY, WORD* data);
    int DetectFilaments(int bX, int eX, int bY, int eY, WORD* data);
    int Grouping(int pixNum);
    bool Neib(int x, int y, int spNum, int num);
    void DetectCenters();
    float SpotAmplitude(WORD* buf, int cX, int cY, int sizeX, bool removeBkgr);
    float Scaling19(float* data);
    void FillActinMasks(double FWHM);
    void ShowSpotsClick(TObject* Sender);
    void ShowExClick(TObject* Sender);

    // ---- detection and tracking passes (spotPasses.cpp; the work is in linking/ and fitting/) ----
    // State of the passes kept across frames: the frames of each slot's per-frame arrays that may
    // be non-zero (whoever writes spInt, cX, cY or redInt of a slot marks them in passState.written,
    // or calls passState.written.MarkAll()), the frames the tracking pass fitted, its counters.
    pxlink::PassState passState;
    // A detection or tracking pass of this window runs in the frame loop: "Current Spots" and
    // "Read X-Y-Int Data (PXI)" then do nothing, "Refresh" keeps to a table of its own.
    bool PassRunning() const;
    // The track table with its per-frame arrays (slots 0 when the arrays are not held).
    pxlink::TrackTable<SPOT> TrackTableView();
    // Settings of the tracking pass as the menus and the current frame give them now.
    pxlink::TrackingSettings TrackingSettingsNow() const;
    bool TablesReady() const { return FrameArraysHeld() && maxFrNum > 0; }
    // One frame of the detection pass (SpotterFox and Spotter; the radius picks the search).
    void LinkCurrentFrame();
    // The end of a pass whose window was closed while the loop ran: the arrays are gone, so the
    // end steps are skipped; the tables count no track and the settings can be changed again.
    void PassAbandoned();
    // The record's pixel size was refused at the open: says so and is true (no pass may run).
    bool RefusedScale();
    std::vector<SPOT> refreshSpots;   // "Refresh" while a pass owns the track table
    bool detectionEnded = false;      // the frame loop finished the detection pass (ShowRes ran)

    // ---- passes, tracks and distributions ----
    void DetectClick(TObject* Sender);
    void Spotter();
    void SpotterFox();
    void ShowRes();
    void LinkTracksClick(TObject* Sender);
    void TrackingClick(TObject* Sender);
    void TrackDetectedSpots();
    void RefreshClick(TObject* Sender);
    void CurrentSpotsClick(TObject* Sender);
    void CalcDist(SPOT* px);
    void GraphOut(SPOT sp);

    // ---- track measures, distributions and the PXI track file (spotMeasures.cpp, spotPxi.cpp) ----
    // Measures every closed track (Dlat, MSD0, velocity, intensities), fills the summary table spot
    // and shows the averaged MSD in the measurements window.
    void CalcDlatMSD();
    // Growth of the MSD from lag 1 to lag span over len points (units of x, y squared).
    float CalcSlope(float* x, float* y, int len, int span);
    // Ticks, notes and titles of both graphs, then paints them.
    void ShowDist();
    // False after the last PXI write ("Save X-Y-Int Data (PXI)", "SaveRedInt(PXI)") or its MSD-dT
    // table failed; an earlier file of that name is then kept. The batch run reads it.
    bool lastPxiWriteOk = true;
    bool lastPxiNoTracks = false;   // a batch write had no track to store and left the file alone

    // ---- commands of the menus that other work fills in (they do nothing yet) ----
    void SetGraphsClick(TObject* Sender);
    void SavePXIfileClick(TObject* Sender);
    void SaveGraphAsBMPClick(TObject* Sender);
    void ShowSpreadAtTimeClick(TObject* Sender);
    void CalculateDriftClick(TObject* Sender);
    void TwoCamSpotMatchClick(TObject* Sender);
    void ShiftLeftHalfClick(TObject* Sender);
    void CorrectSpotDriftClick(TObject* Sender);
    void UseMSDfitClick(TObject* Sender);
    void LinkTracksInBatchModeClick(TObject* Sender);
    void TrackNumbersClick(TObject* Sender);
    void SpotMapClick(TObject* Sender);
    void TwoColorTracksClick(TObject* Sender);
    void AutoScalingClick(TObject* Sender);
    void AutoBinSizeClick(TObject* Sender);
    void SetLeftBinSizeClick(TObject* Sender);
    void SetRightBinSizeClick(TObject* Sender);
    void QuadratSizeEditClick(TObject* Sender);
    void SaveMSDdTasCSVClick(TObject* Sender);
    void ShowDiffMapClick(TObject* Sender);
    void VelocityMapClick(TObject* Sender);
    void TrackMapClick(TObject* Sender);
    void ShowTracksClick(TObject* Sender);
    void TracksInTimeClick(TObject* Sender);
    void PrevSpClick(TObject* Sender);
    void NextSpClick(TObject* Sender);
    void ShowDensityMapClick(TObject* Sender);
    void JumpsDistrClick(TObject* Sender);
    void ShowMSDdTClick(TObject* Sender);
    void ShowRMSDverTimeClick(TObject* Sender);
    void ShowVelDistClick(TObject* Sender);
    void IntensDistrClick(TObject* Sender);
    void ShowSpotPositionsClick(TObject* Sender);
    void MobilityFromCenterClick(TObject* Sender);
    void ReadPXIfileClick(TObject* Sender);
    void SaveDistribTXTClick(TObject* Sender);
    void IncludeTimeClick(TObject* Sender);
    void SaveXYIntColumnsClick(TObject* Sender);
    void SavePixelCoordinatesClick(TObject* Sender);
    void SaveIntXYasTXTClick(TObject* Sender);
    void SaveXYasTXTClick(TObject* Sender);
    void SaveIntAsTXTClick(TObject* Sender);
    void SaveVelocityTXTClick(TObject* Sender);
    void SaveDlatOutlineDistTXTClick(TObject* Sender);
    void SaveCurSpotsClick(TObject* Sender);
    void SaveIntensityDistributionInRecordClick(TObject* Sender);
    void SaveSpotsInMapClick(TObject* Sender);
    void SelectedOnlyClick(TObject* Sender);
    void SaveRedIntClick(TObject* Sender);
    void SpotsROIonlyClick(TObject* Sender);
    void CalcGridMobilityClick(TObject* Sender);
    void OldPXIformatClick(TObject* Sender);

private:
    void BuildMenus();
    void ReleaseFrameArrays();
    int TakeDetection(int result, const char* tooSmall, const char* pixelLimit);
    pxdet::Detection detection_;   // results and scratch of the last detection
    float* frameBlock_[4]{};       // spInt, cX, cY, redInt of every slot, one zeroed block each
};
extern TSpotForm* SpotForm;
