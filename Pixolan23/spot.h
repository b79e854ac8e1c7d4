// The automatic tracking window: detected spots, tracks, the spot map and the tracking parameters
// that the main window reads and writes.
#pragma once

#include <memory>
#include <vector>

#include "ComCtrls.h"
#include "Forms.h"
#include "Menus.h"

class TPxgraph;

// One detected spot or one track.
struct SPOT {
    bool closed = false;         // the track is finished
    int x = 0, y = 0;            // pixels, in the current frame
    int first = 0;               // first frame of the track
    int len = 0;                 // frames of the track
    float* cX = nullptr;         // per-frame positions, µm, indexed by frame number
    float* cY = nullptr;
    float dX = 0, dY = 0;        // offset from the matched red spot, µm (Pixolan23)
    int tagSpNum = -1;           // index of the matched red spot, negative when none (Pixolan23-L)
    float dist = 0;              // distance to that spot, µm (Pixolan23-L)
    float absX = 0, absY = 0;    // position, µm
};

// One entry of the spot map.
struct DOT {
    float absX = 0, absY = 0;  // µm
};

constexpr int kMaxSpots = 10005;
constexpr int kMaxDots = 200005;
constexpr int kMaxTimes = 10000;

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

    TMainMenu* MainMenu;
    TStatusBar* StatBar;
    TMenuItem *ShowTracks, *TracksInTime, *SpotMap, *IntensDistr, *TwoColorTracks, *TrackNumbers, *SetFWHM,
        *SetFittingStep;
    std::unique_ptr<TPxgraph> PxgraphLeft;

    std::vector<SPOT> mSpot;       // kMaxSpots spots or tracks
    int mSpotNum = 0;
    std::vector<SPOT> redSpot;     // spots of the current red frame
    int redSpotNum = 0;
    std::vector<DOT> dot;          // kMaxDots entries of the spot map
    int spotsInMap = 0;
    int curObj = 0;                // selected track in mSpot
    float time[kMaxTimes]{};       // frame times, s
    float corrX[kMaxTimes]{}, corrY[kMaxTimes]{};  // drift per frame, µm
    int sizeX = 0, sizeY = 0;      // current frame, pixels
    double scaleUm = 0;            // µm per pixel
    int maxRad = 5;                // linking radius, pixels
    int minTrackLen = 20;          // points
    int sensThr = 10;              // spot Q threshold
    int clustThr = 300;            // counts per pixel
    int numOFspots = 0;
    bool tracksReady = false, diffCompleted = false, showPairs = false, data_ready = false;

    void AllocBuf();
    void FormResize(TObject* Sender);
    void FillActinMasks(double fwhmNm);
    void RefreshLabels();
    void RefreshClick(TObject* Sender);
    void Spotter();
    void SpotterFox();
    void TrackDetectedSpots();
    void ShowRes();
    void TracksInTimeClick(TObject* Sender);
    void ShowTracksClick(TObject* Sender);
    void CurrentSpotsClick(TObject* Sender);
    void ShowVelDistClick(TObject* Sender);
    void CalcDist();
    void GraphOut();
    void DetectClick(TObject* Sender);
    void TrackingClick(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
};
extern TSpotForm* SpotForm;
