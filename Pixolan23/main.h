// The main window of the image-analysis program: the loaded record, the current frame, the work
// buffers, the menus and the commands. Every other window reads and writes these members directly
// through MainForm. The methods are spread over main*.cpp by topic.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "ComCtrls.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Graphics.h"
#include "Menus.h"
#include "StdCtrls.h"
#include "batch/BatchNames.h"
#include "filtering/FramePipeline.h"
#include "fitting/GaussFit.h"
#include "reading/FrameStore.h"
#include "reading/PxvFormat.h"
#include "reading/SettingsFile.h"

namespace px {
class FileReplacer;
}

// Which build runs: 0 for Pixolan23, 1 for Pixolan23-L. Set once by main() before the forms are made.
extern int pxBuildVariant;
inline bool IsBuildL() { return pxBuildVariant == 1; }

// Palette kinds (index to colour ramps).
enum PAL_TYPE { redWhite = 0, blueRed = 1, grey = 2, green = 3, blue = 4, red = 7 };

constexpr int kRecordSlots = 10005;       // frame slots of the record store
constexpr int kFramePixels = 5'000'000;   // pixels of every single-frame work buffer
constexpr int kPalEntries = 66000;        // entries of a palette or look-up table
constexpr int kOutlinePoints = 5000;

// A bead tracked by the main window: its region and its edges per frame of the bead time course.
struct BEAD {
    std::int32_t roiX = 0, roiY = 0, roiSize = 0, index = 0;
    std::vector<float> left, right, top, bot;   // edge positions per frame
};

class TMainForm : public TForm {
public:
    explicit TMainForm(TComponent* Owner);
    ~TMainForm() override;

    // ---- controls ----
    TMainMenu* MainMenu;
    TStatusBar* StBar;       // 5 panels: header, camera, frame number, frame time, temperature/lasers
    TStatusBar* StatStBar;   // region statistics, hidden until a region is measured
    TTrackBar* FrameTrackBar;
    TScrollBar* HscrBar;
    TScrollBar* VscrBar;
    TOpenDialog* OpenDialog;
    TSaveDialog* SaveDlg;
    TSavePictureDialog* SaveBmpDlg;
    TTimer* OpenTimer;    // one shot at start: settings file, then the first record
    TTimer* CrossTimer;   // blinks the selected cross or track

    // ---- menu items (made from the table in mainMenus.cpp, as are the other TMenuItem members) ----
    TMenuItem *File, *Open, *SaveFrame, *SaveAs, *SaveIm, *SaveREC, *FuseRecords, *Import, *Print, *ReadSettingsFile,
        *Exit;
    TMenuItem *Settings, *SavePXV_2bytes, *MirrorLeftRight, *AddBlankFrame, *ThinTracks, *BlindScaleBar, *IgnoreZeroPix;
    TMenuItem *View, *LUT, *Grid, *FileInfo, *ShowPal, *ShowTime, *ShowScaleBar, *ShowFocus, *ShowOutline, *SummurySpot,
        *ShowBeads, *ShowDynamics, *ShowLogo, *Pallete, *RYWpal, *BGYRpal, *GreyPal, *GreenPal, *RedPal, *DDDoutput;
    TMenuItem *Edit, *Accumulate, *ClearAccum, *ImageGhostCorrelation;
    TMenuItem *Med, *By3frames, *By5frames, *By7frames, *SubtrPrevFrame, *RunningSum, *RunningAverage, *NLAccumulator;
    TMenuItem *SpatFil, *SpatMed3, *SpatMed5, *Smoothing, *Sharpening, *DeZeroing, *Sobel, *SubtractRedCT,
        *SubtractLocalBackground, *SetSharpStrength;
    TMenuItem *SDimaging, *SDimON, *SD3fr, *SD5fr, *SD7fr;
    TMenuItem *Mask, *LoadNewMask, *UnloadMask, *SubtractMask, *BooleanMask, *Equalizer, *SubtractRunAv, *RatioMask;
    TMenuItem *RedRec, *LoadNewRed, *UnloadRed, *FirstRedFrameOnly, *HideRed, *SubtractGreen, *RedON;
    TMenuItem *PlayMenu, *Play, *NextFr, *PrevFr, *FirstFrame, *UsePartOfRecord, *SelectPartOfRec, *SelectFirstFrame,
        *SelectLastFrame;
    TMenuItem *Spoting, *Detecting, *Tracking, *Help;

    // ---- display bitmaps ----
    std::unique_ptr<TBitmap> Bmp, Bmp24, ProfBmp, MessageBmp, LogoBmp;

    // ---- the record ----
    pxv::FrameBuf greenBuf[kRecordSlots];   // prm[n].frSize counts each; 0 .. maxFrNum - 1 valid
    PRM prm[kRecordSlots]{};
    ADD_PRM addPrm[kRecordSlots]{};
    double time[kRecordSlots]{};   // frame times, s
    int maxFrNum = 0;
    int frNum = 0;
    String filename;    // path of the record
    double dT = 0;      // mean frame interval + 0.0001, s
    double Ftime = 0;   // time of the current frame, s
    int palSize = 0;
    float Carea[10][kRecordSlots]{};   // row 0: frame times, s
    int firstValInd = 0, lastValInd = 0;
    int prmSize = 0, addPrmSize = 0;   // bytes of PRM and ADD_PRM in a file

    // ---- the current frame ----
    int sizeX = 0, sizeY = 0, sizeXY = 0;   // pixels
    int windX = 0, windY = 0;               // shown size, screen pixels

    // ---- work buffers (made at construction, memory untouched until used) ----
    std::unique_ptr<WORD[]> inbuf, greenOutBuf, dBuf, redOutBuf;
    std::unique_ptr<BYTE[]> byteBuf;
    std::unique_ptr<WORD[]> rBuf, zBuf, pBuf;
    std::unique_ptr<float[]> greenAver, redAver;
    std::unique_ptr<int[]> greenSum, redSum;
    std::unique_ptr<float[]> floatBuf;

    // ---- look-up tables and palettes ----
    int lut[kPalEntries]{}, redLUT[kPalEntries]{};
    int pal[kPalEntries]{}, redPal[kPalEntries]{};
    PAL_TYPE palType = green, redPalType = red;
    int redPalSize = 0;
    int maxPal = 0;
    int thresh = 0;   // counts

    // ---- state flags ----
    bool fileLoaded = false, cancel = false, spoting = false, trackSpots = false, detecting = false, intTracing = false,
         spotOpen = false, detectOpen = false, detectCreated = false, tracking = false, area_open = false,
         profOpen = false, activeLUT = false, noUpdate = false, doManyFiles = false, doOneFileOnly = false,
         nameGiven = false, readDefault = false, dr_rect = false, showRED = false, new_ac = false, DDDout = false,
         maskLoaded = false, drawed = false, drawing = false, areaSelected = false, doRed = false, noZeroPix = false,
         redLoaded = false;

    // ---- view, region, profile ----
    int zoom = 1, shX = 0, shY = 0, crossX = 0, crossY = 0;
    TRect area, line;
    TPoint outline[kOutlinePoints]{};
    TPoint origin, dest;
    float prof[3][5000]{};   // row 0 point index (distances once the profile window has them), 1 green, 2 red
    int profLen = 0, profWidth = 0;
    double profScaleUmPix = 0;
    int scaleBarX = 0, scaleBarY = 0, paletteX = 0, paletteY = 0, timeLabX = 0, timeLabY = 0;
    // Where the last paint drew the scale bar and the palette strip, image pixels (their places above,
    // or moved clear of the overlays placed before them).
    int scaleBarShownX = 0, scaleBarShownY = 0, paletteShownX = 0, paletteShownY = 0;
    TColor trackColor = clWhite;

    // ---- numeric settings ----
    int localBkgrRad = 0;
    double shrinkX = 0, shrinkY = 0, shiftX = 0, shiftY = 0;
    int fitLen = 0;
    double crossTalk = 0;
    int SDnum = 0, tempFilterSize = 0, printZoom = 0;
    String maskLab;
    double curFWHMnm = 0, fitStep = 0;
    int oneFrameOf = 0, velStep = 0;
    double scaleBarSize = 0;
    int runningNum = 0, playFromFrame = 0, playToFrame = 0, runningIndex = 0;
    double sharpStrength = 0;

    // ---- spot values ----
    double spAmp = 0, averSpotInt = 0, interSpotDist = 0;
    int spotsNum = 0;

    // ---- command line (0: missing or refused) ----
    int iR = 0, iL = 0, iQ = 0, iC = 0, iFWHM = 0;
    String badArgument;   // a command-line setting that is no whole number: the run ends with it

    // ---- start-up and lifecycle ----
    void FormCreate(TObject* Sender);
    void OpenTimerTimer(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);

    // ---- windows ----
    void LUTClick(TObject* Sender);
    void DetectingClick(TObject* Sender);
    void TrackingClick(TObject* Sender);
    void SpotingClick(TObject* Sender);
    void DDDoutputClick(TObject* Sender);
    void ImportClick(TObject* Sender);

    // ---- record file ----
    void OpenClick(TObject* Sender);
    void SaveAsClick(TObject* Sender);
    void SaveImClick(TObject* Sender);
    // Writes the processed current frame as one frame to a file opened for "wb" (mirroring, region and
    // 2-byte option from the menus). False when the write failed; the caller shows the message.
    bool WriteFrame(PRM wPrm, ADD_PRM wAddPrm, FILE* outfile);
    void SavePXV_2bytesClick(TObject* Sender);
    void MirrorLeftRightClick(TObject* Sender);

    // ---- frame pipeline, navigation and display (filled in by their own work) ----
    // Builds the processed frame frNum into buffer (null: greenOutBuf). False when the frame is refused.
    bool ReadFrame(WORD* buffer = nullptr);
    void NextFrClick(TObject* Sender);
    void PrevFrClick(TObject* Sender);
    void FirstFrameClick(TObject* Sender);
    void PlayClick(TObject* Sender);
    void FrameTrackBarChange(TObject* Sender);
    void HscrBarChange(TObject* Sender);
    void VscrBarChange(TObject* Sender);
    void FormResize(TObject* Sender);
    void FormPaint(TObject* Sender);
    void Captions();
    void DisplayMessage(const String& text, int timeS);
    void SetPal(int* palette, int size, int kind);
    void StBarRefresh();
    void ReadSettingsFileClick(TObject* Sender);
    void DoSPTinFilesClick(TObject* Sender);
    void ShowArea();
    void Area();
    void BuildAveragedSpot();
    void DrawCurrentTrack(int track);
    void CrossTimerTimer(TObject* Sender);
    void ExitClick(TObject* Sender);

    // ---- measurements window ----
    // Text lines the tracking and detection windows and the motion views write for the measurements
    // window; shown as its graph's notes 0 and 1 while the tracking window is open.
    String step_str, coor_str;

    // ---- frame loop, part of the record, keys (mainLoop.cpp) ----
    bool playing = false;   // the frame loop runs; frame moves and further passes are ignored meanwhile
    // Track-bar walk: the position the user asked for last, whether a walk runs, and whether the
    // frame reader is showing its frame on the bar (no request).
    int barTarget = 0;
    bool barWalking = false;
    bool readerMovesBar = false;
    void UsePartOfRecordClick(TObject* Sender);
    void SelectFirstFrameClick(TObject* Sender);
    void SelectLastFrameClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void WireFrameLoop();   // the key handler (construction)
    bool RedFrameFollows() const;

    // Prints a picture on the printer chosen in the print dialog, printZoom device pixels a picture
    // pixel, with the record name under it; nothing on cancel. The picture is 25 rows higher during
    // the call only; on return its content is unchanged and its font and pen colours are white.
    void PrintBmp(TBitmap* PrintBmp);
    bool passFlagsAtStart[4]{};   // detecting, spoting, trackSpots, intTracing as the running loop began

    // ---- track, spot and cross overlays (mainOverlays.cpp) ----
    TMenuItem *TracksColor, *White, *Red, *Black, *Yellow, *Rainbow, *TrackCircle;
    void WhiteClick(TObject* Sender);
    void RedClick(TObject* Sender);
    void BlackClick(TObject* Sender);
    void YellowClick(TObject* Sender);
    void RainbowClick(TObject* Sender);
    void TrackCircleClick(TObject* Sender);
    void ChooseTrackColor(TMenuItem* item, TColor color, TObject* Sender);
    // Draw into the given bitmap in screen coordinates (image pixel (x, y) at x*zoom - shX, y*zoom - shY).
    void DrawTracks(TBitmap* bmp);       // hand-drawn tracks of the manual-tracking window
    void DrawSpotMap(TBitmap* bmp);      // accumulated spot map of the tracking window
    void DrawSpotTracks(TBitmap* bmp);   // tracks of the tracking window
    // Spots of the tracking window's detection pass (before any tracking), their pairs and the red spots.
    void DrawDetectedSpots(TBitmap* bmp);
    void DrawCrosses(TBitmap* bmp);   // spots of the detection window
    void DrawCross(int x, int y);     // blinking mark around image pixel (x, y) on the window canvas
    bool trackBlinkWhite = false, crossBlinkWhite = false;   // colour of the next blink: white, else black

    // ---- frame pipeline (mainPipeline.cpp) ----
    // Rings of the temporal filters (green and red), previous frame and SD ring; made at construction.
    std::unique_ptr<pxfilt::PipelineState> pipe;
    // Mask of the mask modes: maskSize pixels and their equalizer factors.
    std::unique_ptr<WORD[]> maskBuf;
    std::unique_ptr<float[]> equalizerBuf;
    int maskSize = 0;
    // Red channel store: frames, headers and the current red frame's geometry (pixels).
    pxv::FrameBuf redBuf[kRecordSlots];   // redPrm[n].frSize counts each; 0 .. maxRedNum - 1 valid
    PRM redPrm[kRecordSlots]{};
    ADD_PRM addRedPrm[kRecordSlots]{};
    int maxRedNum = 0;
    int redXsz = 0, redYsz = 0, redXYsz = 0;
    // Builds the red frame frNum into buffer (null: redOutBuf); false when there is none.
    bool ReadREDframe(WORD* buffer = nullptr);
    // RED_REC menu (mainRed.cpp). A red record is loaded whole or not at all; a refused load leaves
    // no red channel.
    void LoadNewRedClick(TObject* Sender);
    void UnloadRedClick(TObject* Sender);
    void HideRedClick(TObject* Sender);
    void FirstRedFrameOnlyClick(TObject* Sender);
    void RedONClick(TObject* Sender);
    void SubtractGreenClick(TObject* Sender);
    void SDimONClick(TObject* Sender);
    // The filter switches as the menus' check marks and the numeric settings give them now.
    pxfilt::PipelineOptions FilterOptions();

    // ---- palettes, status bar and painting (mainPalette.cpp, mainPaint.cpp) ----
    int scaleBarLen = 0, timeLabLen = 0;                    // last drawn scale bar and time label, screen pixels
    int logoX = 0, logoY = 0;                               // screen pixels
    std::vector<BYTE> logoMask;                             // one byte per LogoBmp pixel, non-zero = logo
    float beadX0 = 0, beadY0 = 0, beadX1 = 0, beadY1 = 0;   // bead ellipse, pixels from the region's corner
    // Mean counts of the two boxes of the dynamics display, per frame (grown to the record).
    std::vector<float> spot1green, spot2green, spot1red, spot2red;
    bool painting = false;
    void CheckSizes();
    void DrawPal(int x, int y);
    void RYWpalClick(TObject* Sender);
    void BGYRpalClick(TObject* Sender);
    void GreyPalClick(TObject* Sender);
    void GreenPalClick(TObject* Sender);
    void RedPalClick(TObject* Sender);
    void ChoosePalette(TMenuItem* item, PAL_TYPE kind, TObject* Sender);
    void DrawLogo();
    void DrawDynamics();
    void CopyToWindow();

    // ---- settings file and numeric settings dialogs (mainSettings.cpp) ----
    TMenuItem *SetFWHM, *SetStep;   // Settings: "Set FWHM (250nm)", "Set Fitting Limit (0.1)"
    TMenuItem* SaveSettings;        // File: "Save Settings (INI)"
    TMenuItem *RunningBufferSizeSet, *SetLocalBackgr, *SetCrossTalk, *ProfileWidth, *SetScaleBarSize, *SetPrintZoom;
    TOpenDialog* OpenTXTdlg;   // text files; filter 2: settings files
    TSaveDialog* SaveTXTdlg;   // settings file
    // One-line input of a decimal number within [min, max]; out of range or cancelled leaves *value.
    void InputDouble(double* value, const String& caption, double min, double max);
    // One-line input of an integer within [lo, hi] showing the current value; text that is no integer
    // counts as `fallback`; a value outside shows `refusal`. True when *value took a new number.
    bool InputInt(int* value, const String& caption, const String& prompt, int fallback, int lo, int hi,
                  const String& refusal);
    void SetFWHMClick(TObject* Sender);
    void SetStepClick(TObject* Sender);
    void SaveSettingsClick(TObject* Sender);
    // Applies one line of a settings file and rewrites the caption that shows its key's setting.
    void ReadParam(const String& str);
    void RunningBufferSizeSetClick(TObject* Sender);
    void ProfileWidthClick(TObject* Sender);
    void SetScaleBarSizeClick(TObject* Sender);
    void SetPrintZoomClick(TObject* Sender);
    void SetLocalBackgrClick(TObject* Sender);
    void SetSharpStrengthClick(TObject* Sender);
    void SetCrossTalkClick(TObject* Sender);
    // The settings the file carries, gathered from this window and the tracking and detection
    // windows / stored back into them.
    pxset::Settings CurrentSettings() const;
    void TakeSettings(const pxset::Settings& s);

    // ---- filter, mask and Edit menus (mainFilterMenus.cpp) ----
    PRM maskPrm{};   // header of the loaded mask
    ADD_PRM maskAddPrm{};
    int av_num = 0;           // frames in the running mean of "Accumulate"
    void MedFiltCaptions();   // tempFilterSize and the TempFilter caption from the checked items
    void SpatCaption();       // the SpatFilter caption from the checked items
    void By3framesClick(TObject* Sender);
    void By5framesClick(TObject* Sender);
    void By7framesClick(TObject* Sender);
    void SubtrPrevFrameClick(TObject* Sender);
    void RunningSumClick(TObject* Sender);
    void RunningAverageClick(TObject* Sender);
    void NLAccumulatorClick(TObject* Sender);
    void SpatMed3Click(TObject* Sender);
    void SpatMed5Click(TObject* Sender);
    void SmoothingClick(TObject* Sender);
    void SharpeningClick(TObject* Sender);
    void SobelClick(TObject* Sender);
    void SubtractLocalBackgroundClick(TObject* Sender);
    void DeZeroingClick(TObject* Sender);
    void SubtractRedCTClick(TObject* Sender);
    void EqualizerClick(TObject* Sender);
    void RatioMaskClick(TObject* Sender);
    void AddBlankFrameClick(TObject* Sender);
    void ThinTracksClick(TObject* Sender);
    void BlindScaleBarClick(TObject* Sender);
    void IgnoreZeroPixClick(TObject* Sender);
    void BooleanMaskClick(TObject* Sender);
    void SubtractMaskClick(TObject* Sender);
    void SubtractRunAvClick(TObject* Sender);
    void SD3frClick(TObject* Sender);
    void SD5frClick(TObject* Sender);
    void SD7frClick(TObject* Sender);
    void LoadNewMaskClick(TObject* Sender);
    void UnloadMaskClick(TObject* Sender);
    void AccumulateClick(TObject* Sender);
    void ClearAccumClick(TObject* Sender);
    void ImageGhostCorrelationClick(TObject* Sender);

    // ---- batch and command-line tracking (mainBatch.cpp) ----
    TMenuItem *BatchActions = nullptr, *SingleParticleTracking = nullptr;   // File > "Batch Actions" > ...
    bool recordRead = false;                                                // the last OpenClick read a record
    bool scaleRefused = false;   // the open refused the record's pixel size: the record is not tracked
    int exitStatus = 0;          // of the process: 1 when command-line tracking wrote no PXI file
    // The record named on the command line could not be read: without a display nobody can close the
    // window, so the program ends with status 1; with one it stays open.
    void CommandLineRecordNotRead();

    // ---- batch single-fluorophore tests (mainBatchSfda.cpp) ----
    TMenuItem *BatchStest = nullptr, *BatchPtest = nullptr, *MStest = nullptr;   // File > "Batch Actions" > ...
    void BatchStestClick(TObject* Sender);
    void BatchPtestClick(TObject* Sender);
    void DoSFDAinFiles(TObject* Sender, bool sTest);
    void MStestClick(TObject* Sender);
    // Asks for the records and runs SfdaBatch over them; a cancelled selection changes only the open
    // dialog's options and title.
    void SelectAndRunSfdaBatch(TObject* Sender, pxbatch::SfdaTest test);
    // The detection window's whole road over the records in order, one statistics table beside each;
    // stops at the Esc checks, passes over records that cannot be read or whose tables cannot be had.
    void SfdaBatch(TObject* Sender, pxbatch::SfdaTest test, const std::vector<String>& records);

    // ---- Gaussian fit of a spot (mainFit.cpp; the work is in fitting/) ----
    // What the fit reads now: FWHM, the current frame's pixel size, the tracking window's Q
    // threshold and the fitting limit.
    pxfit::FitSettings GaussFitSettings() const;
    // Best spot of the szX x szY image data (row length szX): centre in pixels of the image into *x,
    // *y and the fit quality, 0 when no spot was found (*x = *y = 0; left unchanged after
    // "Wrong X_nm_pix" or an exact match). Sets spAmp (counts per pixel) when a window was scaled.
    float GaussFit(int szX, int szY, WORD* data, float* x, float* y);
    // Squared residual of the template shifted by (fX, fY) pixels against a normalised 11 x 11 window.
    double Fitting(float* data, float fX, float fY, float sigma);
    // exp(-(x² + y²) / (2 sigma²)), x, y, sigma in pixels.
    double Gauss2D(double x, double y, double sigma);
    // Normalises an 11 x 11 window (classes of mask11) in place; its amplitude in counts, 0 when flat.
    float Scaling11(float* window);

    // ---- region statistics, spot and bead models (mainArea.cpp; the work is in measures/Region and fitting/) ----
    TMenuItem* ConvToSqDevIm = nullptr;   // Edit: "Find Single Particles" (Ctrl+Q)
    float beadCX = 0, beadCY = 0;         // bead centre, pixels from the region's corner
    std::uint8_t mask13[13][13]{};        // 13 x 13 class mask (SetMask13)
    std::vector<std::uint8_t> beadMask;   // bead class mask (MakeBeadMask), one byte per pixel
    std::vector<BEAD> bead;               // tracked beads (up to 200)
    int curBead = 0, beadNum = 0;         // selected bead, number of beads
    int beadTrackLen = 0;                 // frames of the bead time course
    std::vector<int> beadTime;            // ms per frame of the bead time course
    // Mean counts of the processed current frame over the ring between [bX, eX) x [bY, eY) and its
    // interior shrunk by xx, yy; 0 when the ring leaves the frame.
    double AroundArea(int bX, int eX, int bY, int eY, int xx, int yy);
    // Rows 1 to 4 of Carea over all stored frames (green and red) for the region.
    void IntensityOverTime();
    // FWHM in nm of the best centred Gaussian for the whole processed current frame (summary spot).
    float FitGaussArea();
    // val rounded to digits decimals for display (halves cut towards zero).
    static double Rounding(double val, int digits);
    void ConvToSqDevImClick(TObject* Sender);
    // Bead edges of the szX x szY image into beadX0 .. beadY1, beadCX, beadCY; the caption shows the size.
    void FindBeadXY(WORD* data, int szX, int szY);
    void ZoomProfile(float* data, int len);
    void FindMaxSlopes(float* data, int len, float level, float* pos0, float* pos1);   // windows of fitLen
    void LinReg(float* x, float* y, int len, float* offset, float* slope);
    void SetMask13();
    float Scaling13(float* data);
    void MakeBeadMask(int szX, int szY, int rad);
    void CreateRingMask(int szX, int szY, float centX, float centY, float diam, float* data);
    float FindRingXYZ(int szX, int szY, WORD* data, float* x, float* y);
    double GaussRand();
    void SpotGen(int numF);
    void ScaleToBackground(int size, float* buf);

    // ---- velocity step (mainVelocity.cpp) ----
    TMenuItem* SetVelocityStep;   // Settings: "Set Velocity Step (3)"
    void SetVelocityStepClick(TObject* Sender);

    // ---- record writers, fuse and image shift (mainRecordWriters.cpp; pixel work in writing/) ----
    TMenuItem *EveryFrameAs = nullptr, *SumOf = nullptr, *N2fr = nullptr, *N5fr = nullptr, *N10fr = nullptr,
              *N20fr = nullptr, *N50frames = nullptr, *N100frames = nullptr, *N150frames = nullptr,
              *N200frames = nullptr, *SaveSeqMed5 = nullptr, *SavePartOfSeq = nullptr, *RecWithBinning = nullptr,
              *bin2X2 = nullptr, *bin3X3 = nullptr, *bin5X5 = nullptr, *Rev3x3bin = nullptr, *AverBin2x2 = nullptr,
              *SaveSeqThresh = nullptr, *RecInverseIntens = nullptr, *ThinOutRec = nullptr, *SaveProfileFile = nullptr,
              *SaveProfilefromKymo1 = nullptr, *DriftCorrectedRec = nullptr, *SideBySideGreenRed = nullptr,
              *TopDownGreenRed = nullptr;
    int fromFrame = 0;                  // first frame of the last thin-out (also a refused one)
    int kymoLength = 0;                 // frames whose profile strips the kymograph stack dBuf takes
    bool saveKymograph = false;         // the profile computation stores the strip in pBuf and the stack
    std::vector<std::int32_t> seqSum;   // the sum writer's accumulator (frames of a last incomplete group stay)
    void N2frClick(TObject* Sender);
    void N5frClick(TObject* Sender);
    void N10frClick(TObject* Sender);
    void N20frClick(TObject* Sender);
    void N50framesClick(TObject* Sender);
    void N100framesClick(TObject* Sender);
    void N150framesClick(TObject* Sender);
    void N200framesClick(TObject* Sender);
    void SaveSeqMed5Click(TObject* Sender);
    void SavePartOfSeqClick(TObject* Sender);
    void bin2X2Click(TObject* Sender);
    void bin3X3Click(TObject* Sender);
    void bin5X5Click(TObject* Sender);
    void Rev3x3binClick(TObject* Sender);
    void AverBin2x2Click(TObject* Sender);
    void SaveSeqThreshClick(TObject* Sender);
    void RecInverseIntensClick(TObject* Sender);
    void ThinOutRecClick(TObject* Sender);
    void SaveProfileFileClick(TObject* Sender);
    void SaveProfilefromKymo1Click(TObject* Sender);
    void DriftCorrectedRecClick(TObject* Sender);
    void SideBySideGreenRedClick(TObject* Sender);
    void TopDownGreenRedClick(TObject* Sender);
    void FuseRecordsClick(TObject* Sender);
    void SaveSeq(int aver_num);   // sums of aver_num frames
    void SaveWithBin(int bin);    // bin > 0: bin x bin sums; -3: 3 x 3 expansion
    void ShiftImage();            // greenOutBuf moved by (shiftX, shiftY) pixels
    // Helpers of the writers. The save dialog with its title, then the output under a temporary name
    // ("File open ERROR" when it cannot be made). The processed frame through WriteFrame, or written
    // whole as w x h pixels (no region, mirroring in that geometry); false after "File write ERROR".
    // The end of a run: the file replaces the chosen one when ok and complete ("File write ERROR"
    // when it could not be completed), else the chosen file stays as it was.
    bool OpenRecordOutput(const String& title, px::FileReplacer& out);
    bool PutFrame(const PRM& wPrm, const ADD_PRM& wAddPrm, std::FILE* file);
    bool PutWholeFrame(const PRM& wPrm, const ADD_PRM& wAddPrm, std::FILE* file, int w, int h);
    bool FinishRecordOutput(px::FileReplacer& out, bool ok);

    // ---- RAW and BMP sequence exports (mainExports.cpp; packing in writing/RawExport) ----
    TMenuItem *SaveAsRAW = nullptr, *SaveAsRAWseq = nullptr, *SaveAsBMPSeq = nullptr;
    void SaveAsRAWClick(TObject* Sender);
    void SaveAsRAWseqClick(TObject* Sender);
    void SaveAsBMPSeqClick(TObject* Sender);

    // ---- shift-and-shrink and batch playback (mainShiftShrink.cpp; resampling in writing/) ----
    TMenuItem *ImageMoveShrink = nullptr, *HorisontalShift = nullptr, *VerticalShift = nullptr,
              *HorisontalShrink = nullptr, *VerticalShrink = nullptr, *DriftXset = nullptr, *DriftYset = nullptr,
              *XYshift = nullptr, *ShrinkXY = nullptr, *SaveShiftSrinkRec = nullptr, *ShiftShrinkBatch = nullptr,
              *PlayRecords = nullptr;
    double driftXpixSec = 0, driftYpixSec = 0;   // pixels per second; set and shown only
    String shiftSrinkFileName;                   // output of the shifted-shrunk writer in no-dialog mode
    void HorisontalShiftClick(TObject* Sender);
    void VerticalShiftClick(TObject* Sender);
    void HorisontalShrinkClick(TObject* Sender);
    void VerticalShrinkClick(TObject* Sender);
    void DriftXsetClick(TObject* Sender);
    void DriftYsetClick(TObject* Sender);
    void XYshiftClick(TObject* Sender);
    void ShrinkXYClick(TObject* Sender);
    void SaveShiftSrinkRecClick(TObject* Sender);
    void ShiftShrinkBatchClick(TObject* Sender);
    void PlayRecordsClick(TObject* Sender);
    void ShrinkStretch();   // greenOutBuf scaled by (shrinkX, shrinkY) about the frame centre

    // ---- mouse tools on the image, profile line and kymograph (mainMouse.cpp; sampling in profiles/) ----
    TMenuItem* BuildProfileKymograph = nullptr;   // Edit: "Build Profile Kymograph"
    int anchorX = 0, anchorY = 0;                 // last press; during a pan the last handled position (screen pixels)
    int refX = 0, refY = 0;   // grab offset of the dragged overlay (image pixels; logo: screen pixels)
    bool overScaleBar = false, overPalette = false, overTimeLab = false, overLogo = false;
    bool scBarMove = false, palMove = false, timeLabMove = false, moveLogo = false;
    void WireMouseTools();   // mouse handlers (construction)
    void FormMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void FormMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void FormMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    // Image pixel under a screen point of the client area.
    TPoint ImagePoint(int X, int Y) const { return TPoint((X + shX) / zoom, (Y + shY) / zoom); }
    // Profile along `line` into prof, profLen, profScaleUmPix; draws the line (or the wide band's
    // outline) on Dest with the caller's pen and feeds the profile window. False, drawing nothing, for
    // fewer than 3 points or a pixel size below 1 nm.
    bool DrawProfile(TCanvas* Dest);
    // The band of the full width vector (wX, wY) and step (dX, dY), pixels: its mean into prof rows 1
    // and 2; while saveKymograph is set also into pBuf and (frames below kymoLength) the stack dBuf.
    bool CalcWideProfile(float wX, float wY, float dX, float dY);
    void BuildProfileKymographClick(TObject* Sender);

    // ---- view and edit actions (mainView.cpp; the pixel work in filtering/FrameEdits, display/ViewSteps) ----
    TMenuItem *AverSeq = nullptr, *MakeSDimage = nullptr, *InversIntensity = nullptr, *Rotate = nullptr,
              *Enralge = nullptr, *ConvertToPerscent = nullptr, *ZoomIn = nullptr, *ZoomOut = nullptr;
    bool logoLoaded = false;   // "Logo.bmp" was looked for (once)
    // Stored headers of frames whose header an edit rewrote (enlargement, centre averaging) for the
    // edited image in greenOutBuf; ReadFrame puts a frame's back when it takes that frame again.
    std::map<int, PRM> storedPrm;
    // The header that describes the stored pixels of frame f.
    const PRM& StoredHeader(int f) const;
    void AverSeqClick(TObject* Sender);
    void MakeSDimageClick(TObject* Sender);
    void InversIntensityClick(TObject* Sender);
    void RotateClick(TObject* Sender);
    void EnralgeClick(TObject* Sender);
    void AverageAroundCentreClick(TObject* Sender);
    void ConvertToPerscentClick(TObject* Sender);
    void ZoomInClick(TObject* Sender);
    void ZoomOutClick(TObject* Sender);
    void ShowLogoClick(TObject* Sender);
    void GridClick(TObject* Sender);
    void FileInfoClick(TObject* Sender);
    void ShowPalClick(TObject* Sender);
    void ShowTimeClick(TObject* Sender);
    void ShowScaleBarClick(TObject* Sender);
    void ShowFocusClick(TObject* Sender);
    void ShowOutlineClick(TObject* Sender);
    void SummurySpotClick(TObject* Sender);
    void ShowBeadsClick(TObject* Sender);
    void ShowDynamicsClick(TObject* Sender);

    // ---- printing, page of frames, offset and help (mainPrint.cpp) ----
    TPrintDialog* PrintDialog = nullptr;
    TMenuItem *SeqOnPage = nullptr, *Shiftdown = nullptr;
    void PrintClick(TObject* Sender);
    void SeqOnPageClick(TObject* Sender);
    void ShiftdownClick(TObject* Sender);
    void HelpClick(TObject* Sender);

private:
    void BuildMenus();   // every menu of the window, from one table (mainMenus.cpp)
    void BuildControls();
    bool AllocateWorkBuffers();
    void EnableRecordMenus(bool on);
    void ShowWriteError();
};
extern TMainForm* MainForm;

// Creates the ten windows of the program in their fixed order (the main window first) / deletes them
// again, so one process can start and stop the whole program several times.
void CreatePixolanForms();
void DestroyPixolanForms();

// Messages of work that repeats over many items (the frames of the frame loop, the records of a
// batch, the pixels of a test pass). While a TMessagePass is open, PassBox and PassNotice gather their
// texts and the pass shows each once when it closes, with the number of items it came up for ("Too
// few objects on image (280 frames)"); the pass's result for the other items is unchanged. A pass
// opened inside another (the frame loop inside a batch) adds to the outer one, counted in its items.
// Items with a name (the records of a batch) are named with the messages that concern them
// (pxbatch::NamedItems): a box shows the names as a line before its text, and without a display has
// them as its caption, so that it prints "names: text"; an on-image message starts with "names: ".
// Outside a pass PassBox is ShowMessage and PassNotice the on-image message.
class TMessagePass {
public:
    // `many` names the items ("frames", "records"); with `overFrames` an item is the main window's
    // current frame at the time of the message, else the one last set with Item.
    explicit TMessagePass(const char* many, bool overFrames = false);
    ~TMessagePass();
    TMessagePass(const TMessagePass&) = delete;
    TMessagePass& operator=(const TMessagePass&) = delete;
    // The messages that follow concern this item, named `name` when one is given.
    void Item(long long item, const String& name = {});
    void Next(const String& name = {});   // ... the next item (the first call: item 0)

private:
    bool outer_ = false;
    long long next_ = 0;
};
// `kind` makes texts that differ only in their numbers one message (the first text is shown).
void PassBox(const String& text, const String& kind = {});
void PassNotice(const String& text, int seconds, const String& kind = {});
