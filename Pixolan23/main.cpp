// Main window: construction with its defaults and work buffers, the command line, the start-up timer,
// closing, and the commands that open the other windows.
#include "main.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <optional>

#include "Common.h"
#include "DDDout.h"
#include "LUTset.h"
#include "PxgraphDlg.h"
#include "area.h"
#include "batch/BatchNames.h"
#include "detect.h"
#include "profile.h"
#include "spot.h"
#include "tracking.h"

int pxBuildVariant = 0;
TMainForm* MainForm = nullptr;

namespace {

// Work memory that is never touched here: the pages stay unmapped until a filter writes them.
template <class T>
std::unique_ptr<T[]> Untouched(std::size_t n) {
    // new (std::nothrow) returns nullptr instead of throwing when memory runs out, so the
    // unique_ptr comes back empty and callers test it. The array form without () leaves the
    // elements uninitialised, so nothing is written to them here.
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

}   // namespace

// The controls and menus are built before the defaults below, because later steps write to objects
// such as ProfileWidth, SetPrintZoom and Med.
TMainForm::TMainForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan";
    HelpContext = 10001;
    KeyPreview = true;
    BuildControls();
    BuildMenus();
    WireFrameLoop();
    WireMouseTools();

    // Geometry and the default header shown before any record.
    for (TPoint& p : outline) p = TPoint(-1, 0);
    area = TRect();
    line = TRect();
    sizeX = 2500;
    sizeY = 2000;
    windX = 650;
    windY = 515;

    // The pen uses XOR mode, so drawing the same figure twice restores the pixels under it. The
    // bitmap size matches the default sizeX and sizeY of 2500 by 2000.
    Bmp = std::make_unique<TBitmap>(2500, 2000, pf32bit);
    Bmp->Canvas->Pen->Color = clWhite;
    Bmp->Canvas->Pen->Mode = pmXor;
    Bmp->Canvas->Brush->Style = bsClear;
    Bmp->Canvas->Font->Name = "Areal";
    Bmp->Canvas->Font->Size = 12;
    Bmp->Canvas->Font->Style = TFontStyles(fsBold);
    firstValInd = lastValInd = 0;
    Bmp24 = std::make_unique<TBitmap>(2500, 2000, pf24bit);
    Canvas->Brush->Style = bsClear;
    ProfBmp = std::make_unique<TBitmap>(100, 2500, pf32bit);
    ProfBmp->Canvas->Brush->Style = bsClear;
    MessageBmp = std::make_unique<TBitmap>(1200, 50);
    LogoBmp = std::make_unique<TBitmap>(300, 300, pf8bit);
    localBkgrRad = 3;
    shrinkX = shrinkY = 1.0;
    shiftX = shiftY = 0.0;
    // prm[0] is reset to an empty header first, so any field not set below keeps PRM's own
    // default.
    prm[0] = PRM{};
    prm[0].width = 512;
    prm[0].height = 512;
    prm[0].exposureMs = 40;
    prm[0].gain = 1;
    prm[0].reserve = 1;
    prm[0].bitsPix = 10;
    prm[0].bin = 1;
    prm[0].X_nm_pix = 100.0f;
    prm[0].Y_nm_pix = 100.0f;
    prmSize = static_cast<int>(pxv::kHeaderBytes);
    addPrmSize = static_cast<int>(pxv::kExtensionBytes);
    StBarRefresh();
    // The chained assignment clears all six flags at once.
    DDDout = maskLoaded = drawed = drawing = fileLoaded = area_open = false;
    filename.clear();
    profLen = 0;
    // Both lookup tables start as the identity for the values 0 to 4999, so a raw value of 1234 is
    // shown as 1234 until a table is changed.
    for (int i = 0; i < 5000; ++i) lut[i] = redLUT[i] = i;
    frNum = 0;
    dest = origin = TPoint(0, 0);

    // The result is not checked here. On failure the call has already shown a message and asked
    // the application to end, and the defaults below are still set.
    AllocateWorkBuffers();

    fitLen = 5;
    crossTalk = 0.1;
    thresh = 0;
    maxFrNum = 0;
    new_ac = true;
    shX = shY = 0;
    zoom = 1;
    trackColor = clWhite;
    areaSelected = detectCreated = doManyFiles = tracking = false;
    SDnum = 5;
    tempFilterSize = 0;
    printZoom = 3;
    maskLab = "Mask";
    redPalSize = 1024;
    redPalType = red;
    SetPal(redPal, redPalSize, redPalType);
    palType = green;
    // The green palette has one entry per possible pixel value: with the default 10 bits per pixel
    // that is 1 << 10 = 1024 entries, the same size as the red palette.
    SetPal(pal, 1 << prm[0].bitsPix, palType);
    scaleBarX = scaleBarY = 20;
    paletteX = 10;
    paletteY = 50;
    curFWHMnm = 250.0;
    fitStep = 0.1;
    oneFrameOf = 2;
    velStep = 3;
    scaleBarSize = 5.0;
    // With a profile width of 1, the menu caption set below reads "Profile Width (1)".
    profWidth = IsBuildL() ? 3 : 1;
    runningNum = 3;
    playFromFrame = 0;
    playToFrame = 10;
    sharpStrength = 8.0;
    runningIndex = 0;
    doRed = true;
    ProfileWidth->Caption = "Profile Width (" + IntToStr(profWidth) + ")";
    SetPrintZoom->Caption = "Print Zoom (" + IntToStr(printZoom) + ")";

    // The window starts 10 pixels from the top and is 50 pixels shorter than the screen.
    SetBounds(0, 10, Screen->Width, Screen->Height - 50);
    // current_path is the process's working directory, so the help file is looked for there.
    Application->HelpFile = std::filesystem::current_path().string() + "\\" + "Pixolan.hlp";

    OnCreate = Handler(this, &TMainForm::FormCreate);
    OnClose = Handler(this, &TMainForm::FormClose);
    OnPaint = Handler(this, &TMainForm::FormPaint);
    OnResize = Handler(this, &TMainForm::FormResize);
}

TMainForm::~TMainForm() {
    // The global is cleared only if it still points at this window, so destroying any other
    // instance leaves it alone.
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::BuildControls() {
    StBar = new TStatusBar(this);
    // The main status bar gets five panels with widths of 400, 400, 100, 100 and 50 pixels.
    for (int w : {400, 400, 100, 100, 50}) StBar->Panels->Add()->Width = w;
    StatStBar = new TStatusBar(this);
    StatStBar->Panels->Add()->Width = 800;
    StatStBar->Panels->Add()->Width = 600;
    StatStBar->Visible = false;
    FrameTrackBar = new TTrackBar(this);
    FrameTrackBar->Align = alBottom;
    FrameTrackBar->Height = 25;
    FrameTrackBar->Min = 0;
    // Min and Max are both 0, so the frame slider has a single position until something changes
    // its range.
    FrameTrackBar->Max = 0;
    FrameTrackBar->OnChange = Handler(this, &TMainForm::FrameTrackBarChange);
    HscrBar = new TScrollBar(this);
    HscrBar->Kind = sbHorizontal;
    HscrBar->Visible = false;
    HscrBar->OnChange = Handler(this, &TMainForm::HscrBarChange);
    VscrBar = new TScrollBar(this);
    VscrBar->Kind = sbVertical;
    VscrBar->Visible = false;
    VscrBar->OnChange = Handler(this, &TMainForm::VscrBarChange);
    OpenDialog = new TOpenDialog(this);
    OpenDialog->Filter = "image sequence data file|*.pxv;*.pxG;*.pxR";
    SaveDlg = new TSaveDialog(this);
    SaveDlg->Filter = "image sequence data file|*.pxv;*.pxG;*.pxR";
    SaveDlg->Options << ofOverwritePrompt;
    SaveBmpDlg = new TSavePictureDialog(this);
    OpenTXTdlg = new TOpenDialog(this);
    OpenTXTdlg->Title = "Read Settings (INI)";
    OpenTXTdlg->Filter = "TXT files|*.txt|INI files|*.ini";
    SaveTXTdlg = new TSaveDialog(this);
    SaveTXTdlg->Title = "Save Settings (INI)";
    SaveTXTdlg->Filter = "INI file|*.ini";
    SaveTXTdlg->DefaultExt = "ini";
    SaveTXTdlg->Options << ofOverwritePrompt;
    OpenTimer = new TTimer(this);
    OpenTimer->Interval = 200;
    OpenTimer->OnTimer = Handler(this, &TMainForm::OpenTimerTimer);
    // This is the only timer started here. Its first tick, 200 ms after start, runs
    // OpenTimerTimer, which switches the timer off again so the start-up work happens once.
    OpenTimer->Enabled = true;
    CrossTimer = new TTimer(this);
    CrossTimer->Interval = 200;
    CrossTimer->Enabled = false;
    CrossTimer->OnTimer = Handler(this, &TMainForm::CrossTimerTimer);
    PrintDialog = new TPrintDialog(this);
}

// The menus that need a loaded record.
void TMainForm::EnableRecordMenus(bool on) {
    for (TMenuItem* it : {Play, NextFr, SaveREC, SaveFrame, SaveAs, View, PrevFr, FirstFrame, Detecting, Spoting,
                          FuseRecords, Edit, Print})
        it->Enabled = on;
}

// The buffers are allocated in four stages, and each stage runs only if all the earlier ones
// succeeded. If any buffer or the filter pipeline cannot be had, the method shows a message, asks
// the application to end and returns false. Running short of median rings is not fatal. Assigning
// to these unique_ptr members releases any buffers they held before.
bool TMainForm::AllocateWorkBuffers() {
    const std::size_t n = kFramePixels;
    inbuf = Untouched<WORD>(n);
    greenOutBuf = Untouched<WORD>(n);
    dBuf = Untouched<WORD>(n);
    redOutBuf = Untouched<WORD>(n);
    bool ok = inbuf && greenOutBuf && dBuf && redOutBuf;
    if (ok) {
        byteBuf = Untouched<BYTE>(n);
        rBuf = Untouched<WORD>(n);
        zBuf = Untouched<WORD>(n);
        pBuf = Untouched<WORD>(n);
        ok = byteBuf && rBuf && zBuf && pBuf;
    }
    if (ok) {
        greenAver = Untouched<float>(n);
        redAver = Untouched<float>(n);
        ok = greenAver && redAver;
    }
    if (ok) {
        greenSum = Untouched<int>(n);
        redSum = Untouched<int>(n);
        floatBuf = Untouched<float>(n);
        ok = greenSum && redSum && floatBuf;
    }
    if (ok) {
        try {
            // Untouched cannot throw, but make_unique can throw bad_alloc. Catching it turns that
            // failure into the same ok = false path as an empty buffer.
            pipe = std::make_unique<pxfilt::PipelineState>(kFramePixels);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
    }
    if (!ok) {
        ShowMessage("Can not allocate memory for buffers");
        Application->Terminate();
        return false;
    }
    // pipe is non-null here, because ok stayed true. If the rings fail, only the median filter is
    // switched off, and the temporary filter size drops to 0.
    if (!pipe->AllocateRings()) {
        ShowMessage("Can not allocate memory for Median buffers");
        Med->Enabled = false;
        tempFilterSize = 0;
    }
    return true;
}

// Any first argument is taken as the record to open. Having a second argument at all switches on
// one-file mode, whether or not that argument parses.
void TMainForm::FormCreate(TObject*) {
    // Arguments 2 to 6: tracking settings as decimal whole numbers; one outside its range keeps 0.
    struct Setting {
        int* member;
        int lo, hi;
        const char* name;
    };
    const Setting settings[] = {{&iR, 1, 499, "linking radius"},
                                {&iL, 5, 999, "minimum track length"},
                                {&iQ, 1, 5000, "Q threshold"},
                                {&iC, 1, 100000, "cluster threshold"},
                                {&iFWHM, 11, 10000000, "spot FWHM"}};
    const int n = ParamCount();
    if (n >= 1) {
        filename = ParamStr(1);
        nameGiven = true;
    }
    if (n >= 2) doOneFileOnly = true;
    // The loop covers at most arguments 2 to 6; further arguments are ignored. For example, with
    // four arguments only iR, iL and iQ are read.
    for (int i = 2; i <= std::min(n, 6); ++i) {
        const Setting& s = settings[i - 2];
        const std::optional<int> v = pxbatch::CommandLineSetting(ParamStr(i), s.lo, s.hi);
        // The first bad argument stops the parsing, so settings after it are not read.
        if (!v) {   // the run ends before anything is tracked (OpenTimerTimer)
            badArgument = "Argument " + IntToStr(i) + " (" + s.name + ") \"" + ParamStr(i) + "\" is not a whole number";
            return;
        }
        *s.member = *v;
    }
}

// The timer is disabled first so that this handler runs only once.
void TMainForm::OpenTimerTimer(TObject* Sender) {
    OpenTimer->Enabled = false;
    if (!badArgument.empty()) {
        ShowMessage(badArgument);
        exitStatus = 1;
        Close();
        return;
    }
    // readDefault is set before the call, so ReadSettingsFileClick loads the default settings
    // before the record is opened.
    readDefault = true;
    ReadSettingsFileClick(Sender);
    {
        // Unattended tracking (OpenClick goes on to it) names the record with each message of its run.
        std::optional<TMessagePass> messages;
        // The message pass exists only in one-file mode. It is destroyed at the end of this block,
        // so it covers exactly the OpenClick call.
        if (doOneFileOnly) {
            messages.emplace("records");
            messages->Next(filename);
        }
        OpenClick(Sender);
    }
    if (doOneFileOnly && !recordRead) CommandLineRecordNotRead();
}

void TMainForm::FormClose(TObject*, TCloseAction&) {
    LUTform->Close();
    DDDform->Close();
    profLen = 0;
    ProfForm->Close();
    ShowPal->Checked = false;
    AreaForm->Close();
    // Only the spot, detection and tracking windows that were opened are closed, according to
    // their flags.
    if (spotOpen) SpotForm->Close();
    if (detectOpen) DetectForm->Close();
    if (tracking) TrackForm->Close();
}

void TMainForm::ExitClick(TObject*) { Close(); }

void TMainForm::LUTClick(TObject*) {
    if (LUTform->Visible) LUTform->BringToFront();
    else LUTform->Show();
}

// Opening either the detection window or the spot window disables both commands. If AllocBuf
// reports Closed, the method returns before that, so both commands stay enabled.
void TMainForm::DetectingClick(TObject*) {
    // The window made at start-up is kept: it holds the window length read from the settings file.
    if (!detectCreated) detectCreated = true;
    // Refused maps or traces have closed the window again: it is not shown over released tables.
    if (DetectForm->AllocBuf() == TDetectForm::Sizing::Closed) return;
    Spoting->Enabled = false;
    Detecting->Enabled = false;
    DetectForm->Show();
    detectOpen = true;
}

void TMainForm::TrackingClick(TObject*) {
    // A refused allocation leaves the window closed and the command enabled.
    if (!TrackForm->AllocData()) return;
    TrackForm->Show();
    tracking = true;
    Tracking->Enabled = false;
    // The tracking window's timer is started only after the window is shown and its data is
    // allocated.
    TrackForm->Timer->Enabled = true;
}

void TMainForm::SpotingClick(TObject* Sender) {
    SpotForm->Show();
    SpotForm->FormResize(Sender);
    Detecting->Enabled = false;
    Spoting->Enabled = false;
    // Unlike the other commands, the window is shown and resized before its buffers are allocated.
    SpotForm->AllocBuf();
    // A refused allocation has closed the window again: no pass may run on it.
    spotOpen = SpotForm->FrameArraysHeld();
}

void TMainForm::DDDoutputClick(TObject*) {
    DDDform->Show();
    DDDoutput->Enabled = false;
}

void TMainForm::ImportClick(TObject*) {
    Import->Enabled = false;
    ComForm->MakeVisual();
    // ShowModal returns only when the import window closes, so Import is disabled for exactly that
    // time.
    ComForm->ShowModal();
    Import->Enabled = true;
}

void CreatePixolanForms() {
    Application->CreateForm(MainForm);
    Application->CreateForm(AreaForm);
    Application->CreateForm(DDDform);
    Application->CreateForm(DetectForm);
    // The measurements window's Page Down, Page Up and Enter step through the detection window's objects.
    AreaForm->detectKeys = {
        [] { DetectForm->PrevPixClick(nullptr); }, [] { DetectForm->NextPixClick(nullptr); },
        [] { return DetectForm->show_spots; },
        [] {
            // The toggle does nothing when there is no spot table or when cur_rec lies outside 0
            // to kSpotRecords - 1. Otherwise it flips the record's good flag and redraws.
            if (!DetectForm->spot || DetectForm->cur_rec < 0 || DetectForm->cur_rec >= pxsfda::kSpotRecords) return;
            PIX& p = DetectForm->spot[DetectForm->cur_rec];
            p.good = !p.good;
            DetectForm->GraphOut();
        }};
    Application->CreateForm(LUTform);
    Application->CreateForm(ProfForm);
    Application->CreateForm(SpotForm);
    Application->CreateForm(TrackForm);
    Application->CreateForm(PxgraphDlgForm);
    Application->CreateForm(ComForm);
}

void DestroyPixolanForms() {
    Application->DestroyForms();
    // Every global window pointer is set to nullptr after the forms are destroyed, so none of them
    // is left pointing at a freed window.
    MainForm = nullptr;
    AreaForm = nullptr;
    DDDform = nullptr;
    DetectForm = nullptr;
    LUTform = nullptr;
    ProfForm = nullptr;
    SpotForm = nullptr;
    TrackForm = nullptr;
    PxgraphDlgForm = nullptr;
    ComForm = nullptr;
}
