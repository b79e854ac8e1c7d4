// The single-fluorophore detection window ("SFDA"): its object tables, frame ring, per-pixel drop and
// rise maps and settings; the drop and rise pass that the main window's frame loop drives; the
// settings dialogs and the table of its menu commands. The numbers live in sfda/DropRise.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Menus.h"
#include "sfda/DropRise.h"
#include "sfda/StepTests.h"

class TPxgraph;

class TDetectForm : public TForm {
public:
    explicit TDetectForm(TComponent* Owner);
    ~TDetectForm() override;

    // How AllocBuf ended.
    enum class Sizing {
        Sized,    // tables sized for the record: the passes may run
        NoRing,   // the ring was refused: the window stays open, no pass may run
        Closed,   // maps or traces refused: everything released, the window closed
    };

    TMainMenu* MainMenu;
    TPopupMenu* PopupMenu1;
    TStatusBar* StBar;
    TSaveDialog* SaveDlg;
    TSavePictureDialog* SaveBmpDlg;
    TMenuItem *StartTr, *Actions, *SubtrMaxRise, *AddMaxRise, *SaveXYIntData, *SaveTXT, *SaveAsBMP, *PrintBmp, *PrevPix,
        *NextPix, *NoBackgrSubtr, *Collect, *Spat, *Aver1X1, *Aver3X3, *Aver5X5, *WindLen, *SpotPix, *ShowTests,
        *ShowDrop, *ShowStest, *ShowPtest, *ShowMStest;
    TMenuItem *SetAxis, *SaveXYIntensAsTXT, *SaveData, *SaveTmDistAsTXT, *SetTimeBin, *SetIntesBin, *InpThr, *ShowRise,
        *ShowCrosses, *LimitNofSteps, *SaveStepsSeparately;

    std::unique_ptr<TPxgraph> PxgraphInt;   // intensity distribution
    std::unique_ptr<TPxgraph> PxgraphTm;    // time distribution

    struct Free {
        void operator()(void* p) const noexcept { std::free(p); }
    };
    // Object tables: collected pixels and spots (zeroed; pages mapped when first written); obj is the
    // one shown.
    std::unique_ptr<PIX[], Free> pix;    // pxsfda::kPixRecords records, at most 200,000 used
    std::unique_ptr<PIX[], Free> spot;   // pxsfda::kSpotRecords records, at most 11,999 used
    int collected_pix = 0, collected_spots = 0;
    PIX* obj = nullptr;
    bool show_spots = false;
    int cur_rec = 0;

    // Frame ring of the drop and rise pass.
    pxsfda::Ring ring;
    std::int32_t*& buf = ring.buf;
    int (&bufNum)[32] = ring.bufNum;
    int& current = ring.current;
    char (&drMask)[52] = ring.drMask;
    char (&rsMask)[32] = ring.rsMask;

    // Per-pixel maps (sizeX·sizeY each).
    pxsfda::Maps maps;
    std::int32_t*& drop = maps.drop;
    std::int32_t*& rise = maps.rise;
    std::int32_t*& dr_tm = maps.dr_tm;
    std::int32_t*& rs_tm = maps.rs_tm;

    // The record: frame size (pixels) as AllocBuf took it, frames analysed (at most 1000), last
    // frame collected and the time (s) of each collected frame.
    int sizeX = 1300, sizeY = 1030;
    int maxFrNum = 0;
    int numOFfr = 0;
    float time[2010] = {};

    // Settings.
    int windLen = 10;     // frames before a drop, after a rise (1 to 10)
    int span = 2;         // half-width of the spot box, pixels
    int areaSize = 25;    // pixels in the spot box
    int numOfSteps = 9;   // largest step count of the multi-step test (2 to 9)
    int dropThresh = 10, stepThresh = 15, pedThresh = 15, twoSthresh = 15;
    double timeBin = 1.0;   // s
    double intBin = 2.0;    // counts

    // Multi-step test work and distributions.
    float der[10005] = {};
    float stepFunc[10005] = {};
    float intDist[3][1000] = {};   // rows: bin centres, counts, fitted curve
    float tmDist[3][1000] = {};
    int numOFgood = 0;
    double aver_int = 0, aver_tm = 0, averSN = 0;
    double tau = 0, R2 = 0, tauScale = 0, gaussMax = 0;
    int firstCol = -1;
    bool data_ready = false;

    // Test hook: bytes AllocBuf may take for maps, ring and traces (a larger request is refused).
    std::size_t allocLimit = SIZE_MAX;

    Sizing AllocBuf();
    bool TablesReady() const { return ring.buf && maps.drop && traces_; }
    void DetectPixs();
    void CollectPixs();
    void ShowRes();
    void CheckPixNum();
    void RefreshImage();
    void CalcDist(PIX* table);
    void Stest(PIX* p);
    void Ptest(PIX* p);
    void MStest(PIX* p);
    void FindExtrem();
    void TauCalc();
    void GaussFit();
    double LeastSq(int first, int end);
    double R2calc(int first, int end);
    void ShowDist();
    void FormPaint(TObject* Sender);
    void FormResize(TObject* Sender);
    void StartTrClick(TObject* Sender);
    void CollectClick(TObject* Sender);
    void SubtrMaxRiseClick(TObject* Sender);
    void AddMaxRiseClick(TObject* Sender);
    void Aver1X1Click(TObject* Sender);
    void Aver3X3Click(TObject* Sender);
    void Aver5X5Click(TObject* Sender);
    void WindLenClick(TObject* Sender);
    void SetIntesBinClick(TObject* Sender);
    void SetTimeBinClick(TObject* Sender);
    void LimitNofStepsClick(TObject* Sender);
    void SaveStepsSeparatelyClick(TObject* Sender);
    void PrevPixClick(TObject* Sender);
    void NextPixClick(TObject* Sender);
    void GraphOut();
    // The image helpers of the main window's view commands (detection/ImageHelpers.h); a refusal is
    // shown in a message box and leaves out untouched.
    pximg::ImageStatus EnlargeROI(ROI roi, WORD* out);
    pximg::ImageStatus CentreRound(ROI roi, WORD* out);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // ---- display, navigation and keys (detectView.cpp) ----
    int Xpos = 0, Ypos = 0;   // last mouse position over the client area, pixels
    void GraphOut(PIX p);     // GraphOut(): obj[cur_rec]
    int PixToSpot();
    void SpotPixClick(TObject* Sender);
    void ShowDropClick(TObject* Sender);
    void ShowStestClick(TObject* Sender);
    void ShowPtestClick(TObject* Sender);
    void ShowMStestClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void SetAxisClick(TObject* Sender);
    void InpThrClick(TObject* Sender);
    void ShowRiseClick(TObject* Sender);
    void PrintBmpClick(TObject* Sender);
    void ShowCrossesClick(TObject* Sender);
    void NoBackgrSubtrClick(TObject* Sender);
    // Both graphs side by side as "Print Graphs" prints them (client width by client height less the
    // status bar); null before the graphs were drawn or for an empty client area.
    std::unique_ptr<TBitmap> GraphsPicture();

    // ---- exports (detectExports.cpp) ----
    // Set by every export: true when a file could not be created, written or closed (the message
    // was shown).
    bool exportFailed = false;
    void SaveTXTClick(TObject* Sender);
    void SaveMultiSteps(int n);
    void SaveTmDistAsTXTClick(TObject* Sender);
    void SaveXYIntDataClick(TObject* Sender);
    void SaveAsBmpClick(TObject* Sender);

private:
    void BindViewCommands();   // key and mouse handlers of the display (construction)
    int ObjectCount() const { return show_spots ? collected_spots : collected_pix; }
    void ModeCommand(TMenuItem* item, const char* caption);
    void RefitKeys();
    void BuildMenus();   // every menu of the window, from one table (detect.cpp)
    void ReleaseTables();
    std::size_t Pixels() const { return static_cast<std::size_t>(sizeX) * static_cast<std::size_t>(sizeY); }
    std::unique_ptr<std::int32_t[], Free> mapStore_, ringStore_;
    float* traces_ = nullptr;   // 212,000 traces of maxFrNum floats, one block
    // What the running (or last) pass took at its start.
    pxsfda::PassSettings pass_;
    int passAreaSize_ = 25;
    // What the running (or last) trace collection took at its start.
    pxsfda::TraceSettings trace_;
    pxsfda::TraceCollector collector_;
    // A test's message; in the "Tracking" pass each text is shown once (TMessagePass).
    void Note(pxsfda::TestNote note, bool pTest);
    pxsfda::Mode ModeShown() const;
};
extern TDetectForm* DetectForm;
