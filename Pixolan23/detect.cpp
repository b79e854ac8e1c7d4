// The single-fluorophore detection window: construction with its menus, graphs and defaults, the
// tables sized per record, closing, the settings dialogs, and the drop and rise pass with its
// result image, count and the rise subtraction.
#include "detect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "HugePages.h"
#include "MenuTable.h"
#include "PxgraphClass.h"
#include "area.h"
#include "main.h"

TDetectForm* DetectForm = nullptr;

namespace {

// Large tables are first written page by page during a pass; asking for huge pages spares most of
// those page faults (a hint: the kernel may ignore it).
void PreferHugePages(void* p, std::size_t bytes) {
    // Blocks smaller than four huge pages get no advice; the maps, ring and traces of AllocBuf
    // come through here.
    if (bytes >= 4 * px::kHugePageBytes) px::AdviseHugePages(p, bytes);
}

void SetUpGraph(TPxgraph& g, float* data, const char* xTitle) {
    g.graphAttr[1].color = 0xFF0000;
    g.graphAttr[2].color = 0x0000FF;
    g.graphAttr[1].show = g.graphAttr[2].show = true;
    g.graphAttr[1].width = 1;
    g.graphAttr[1].figSize = 4;
    g.graphAttr[2].width = 2;
    g.graphAttr[1].grType = gtBar;
    g.Note0 = g.Note1 = g.Note2 = "";
    g.numOfGraphs = 2;
    g.data = data;
    // 1000 points, the length of one row of intDist and tmDist.
    g.sizeX = 1000;
    g.axXlab = xTitle;
    g.axY0lab = "Number of pixs";
    g.dataReady = true;
}

// A bin text: the number plus 0.000001, cut to 4 decimals. Text that is no number raises the
// platform's conversion error.
double BinValue(const String& text) {
    const double v = StrToFloat(Trim(text)) + 0.000001;
    // "2" gives 2.000001, times 10000 is 20000.01, cut to 20000, so 2.0; "0.12345" gives 0.1234.
    // The added 0.000001 keeps a value held just below a 4-decimal step from being cut to the step
    // beneath it.
    return std::trunc(v * 10000.0) / 10000.0;
}

}   // namespace

TDetectForm::TDetectForm(TComponent* Owner) : TForm(Owner) {
    // Records of zero bytes are records of zeros, nulls and false.
    static_assert(std::is_aggregate_v<PIX> && std::is_trivially_copyable_v<PIX>);
    // calloc gives zeroed records, which the Free deleter of pix and spot returns with std::free;
    // a failure of either throws before any control is built.
    pix.reset(static_cast<PIX*>(std::calloc(pxsfda::kPixRecords, sizeof(PIX))));
    spot.reset(static_cast<PIX*>(std::calloc(pxsfda::kSpotRecords, sizeof(PIX))));
    if (!pix || !spot) throw std::bad_alloc();
    Caption = "Pixolan - Single Fluorophore Detection (SFDA)";
    HelpContext = 10076;
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    BorderStyle = bsToolWindow;
    BorderIcons = TBorderIcons(biSystemMenu);
    ClientWidth = 560;
    ClientHeight = 300;
    BuildMenus();
    StBar = new TStatusBar(this);
    StBar->Panels->Add()->Width = 50;
    SaveDlg = new TSaveDialog(this);
    SaveDlg->DefaultExt = "txt";
    SaveDlg->Filter = "DATA asTXT|*.txt";
    SaveDlg->Options << ofOverwritePrompt << ofHideReadOnly << ofEnableSizing;
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    SaveBmpDlg->Options << ofOverwritePrompt << ofHideReadOnly << ofEnableSizing;

    // 1. frame size defaults, ring position, frames collected
    sizeX = 1300;
    // AllocBuf replaces these with the main window's frame size.
    sizeY = 1030;
    current = 0;
    numOFfr = 0;
    // 2.-4. the two graphs
    PxgraphInt = std::make_unique<TPxgraph>();
    PxgraphTm = std::make_unique<TPxgraph>();
    // Each graph's data points at row 0 of a member array of this window, which lives as long as
    // the graph does.
    SetUpGraph(*PxgraphInt, &intDist[0][0], "Intensity drop(counts/pix)");
    SetUpGraph(*PxgraphTm, &tmDist[0][0], "Time (s)");
    // 5.-7. defaults; the main window is made before this one and reads these flags
    timeBin = 1.0;
    intBin = 2.0;
    numOfSteps = 9;
    if (MainForm) MainForm->detecting = MainForm->intTracing = false;
    data_ready = show_spots = false;
    // These are the same thresholds and window length as the SfdaSettings defaults in
    // BatchNames.h.
    twoSthresh = stepThresh = pedThresh = 15;
    dropThresh = 10;
    span = 2;
    areaSize = 25;
    windLen = 10;
    // The pixel table is shown first, which matches show_spots being false.
    obj = pix.get();
    // 8. right edge on the screen's right edge
    Left = Screen->Width - Width;

    OnClose = Handler(this, &TDetectForm::FormClose);
    OnPaint = Handler(this, &TDetectForm::FormPaint);
    OnResize = Handler(this, &TDetectForm::FormResize);
    BindViewCommands();
}

// Frees the traces, maps and ring; pix and spot are freed by their unique_ptrs.
TDetectForm::~TDetectForm() { ReleaseTables(); }

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group.
void TDetectForm::BuildMenus() {
    using M = TDetectForm;
    using px::kChecked, px::kDisabled, px::kPopup, px::kRadio;
    MainMenu = new TMainMenu(this);
    PopupMenu1 = new TPopupMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::StartTr, nullptr, "Detect", &M::StartTrClick, "", 0, 0},
        {&M::Actions, nullptr, "Action", nullptr, "", 0, 0},
        {&M::SubtrMaxRise, &M::Actions, "Subtruct Max Rise ", &M::SubtrMaxRiseClick, "", 0, 0},
        {&M::AddMaxRise, &M::Actions, "Add Max Rise", &M::AddMaxRiseClick, "", 0, 0},
        {&M::SaveXYIntData, &M::Actions, "Save X,Y,Intesity (TXT) ", &M::SaveXYIntDataClick, "", 0, 0},
        {&M::SaveTXT, &M::Actions, "Save Statistics as TXT", &M::SaveTXTClick, "", 0, 0},
        {&M::SaveAsBMP, &M::Actions, "Save Graphs as BMP", &M::SaveAsBmpClick, "", 0, 0},
        {&M::PrintBmp, &M::Actions, "Print Graphs", &M::PrintBmpClick, "Ctrl+P", 0, 0},
        {&M::PrevPix, &M::Actions, "Show Prev. Object", &M::PrevPixClick, "", kDisabled, 0},
        {&M::NextPix, &M::Actions, "Show Next Object", &M::NextPixClick, "", kDisabled, 0},
        {&M::NoBackgrSubtr, &M::Actions, "No Backgr Subtr", &M::NoBackgrSubtrClick, "", 0, 0},
        {&M::Collect, nullptr, "Tracking", &M::CollectClick, "", kDisabled, 0},
        {&M::Spat, nullptr, "SpotSize(5X5)", nullptr, "", 0, 0},
        {&M::Aver1X1, &M::Spat, "1X1 pixel", &M::Aver1X1Click, "", kRadio, 1},
        {&M::Aver3X3, &M::Spat, "3X3 pixels ", &M::Aver3X3Click, "", kRadio, 1},
        {&M::Aver5X5, &M::Spat, "5X5 pixels", &M::Aver5X5Click, "", kRadio | kChecked, 1},
        {&M::WindLen, nullptr, "Window=10fr", &M::WindLenClick, "", 0, 0},
        {&M::SpotPix, nullptr, "ShowSpots", &M::SpotPixClick, "", kDisabled, 0},
        {&M::ShowTests, nullptr, "Drops", nullptr, "", kDisabled, 0},
        {&M::ShowDrop, &M::ShowTests, "Show Drops", &M::ShowDropClick, "", kRadio | kChecked, 1},
        {&M::ShowStest, &M::ShowTests, "Show S-test", &M::ShowStestClick, "", kRadio, 1},
        {&M::ShowPtest, &M::ShowTests, "Show P-test", &M::ShowPtestClick, "", kRadio, 1},
        {&M::ShowMStest, &M::ShowTests, "Show MS-test", &M::ShowMStestClick, "", kRadio, 1},

        {&M::SetAxis, nullptr, "Set Graph", &M::SetAxisClick, "", kPopup, 0},
        {&M::SaveXYIntensAsTXT, nullptr, "Save \"XY+Intens\" as TXT", &M::SaveXYIntDataClick, "", kPopup, 0},
        {&M::SaveData, nullptr, "Save Statistics As TXT", &M::SaveTXTClick, "", kPopup, 0},
        {&M::SaveTmDistAsTXT, nullptr, "Save Distributions as TXT", &M::SaveTmDistAsTXTClick, "", kPopup, 0},
        {&M::SetTimeBin, nullptr, "Set Time Bin", &M::SetTimeBinClick, "", kPopup, 0},
        {&M::SetIntesBin, nullptr, "Set Intensity Bin", &M::SetIntesBinClick, "", kPopup, 0},
        {&M::InpThr, nullptr, "Set Drop Threshold", &M::InpThrClick, "Ctrl+I", kPopup, 0},
        {&M::ShowRise, nullptr, "Show Rise Image", &M::ShowRiseClick, "", kPopup, 0},
        {&M::ShowCrosses, nullptr, "Show Crosses", &M::ShowCrossesClick, "Ctrl+C", kPopup, 0},
        {&M::LimitNofSteps, nullptr, "Limit N of Steps (9)", &M::LimitNofStepsClick, "", kPopup, 0},
        {&M::SaveStepsSeparately, nullptr, "M-Steps in Separate Files", &M::SaveStepsSeparatelyClick, "", kPopup, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, MainMenu, PopupMenu1);
    Menu = MainMenu;
    PopupMenu = PopupMenu1;
}

// ---- tables ----

void TDetectForm::ReleaseTables() {
    if (traces_) {
        // pix and spot records point into traces_, so clearing their data pointers first leaves no
        // record pointing at the freed block. Only the first kMaxPixs and kSpotsInit records were
        // given traces by AllocBuf.
        for (int i = 0; i < pxsfda::kMaxPixs; ++i) pix[i].data = nullptr;
        for (int i = 0; i < pxsfda::kSpotsInit; ++i) spot[i].data = nullptr;
    }
    std::free(traces_);
    traces_ = nullptr;
    mapStore_.reset();
    ringStore_.reset();
    // maps and ring.buf pointed into the stores just freed; setting them to null makes TablesReady
    // false.
    maps = {};
    ring.buf = nullptr;
}

// Sizes every table for the record loaded in the main window: it takes the frame count and size
// first, then maps, ring and traces from allocLimit, in that order. A refused map or trace block
// closes the window, while a refused ring only disables Detect and Tracking. When called again, it
// releases the old tables first.
TDetectForm::Sizing TDetectForm::AllocBuf() {
    // 1. frames analysed
    maxFrNum = MainForm->maxFrNum;
    if (maxFrNum > pxsfda::kMaxFrames) {
        maxFrNum = pxsfda::kMaxFrames;
        PassBox("Too many frames in record - analysis will be limited to 1000 frames");
    }
    // A negative frame count becomes 0, so perTrace below cannot wrap.
    maxFrNum = std::max(maxFrNum, 0);
    // 2. frame size, kept for the passes until the window is opened again
    sizeX = std::max(MainForm->sizeX, 0);
    sizeY = std::max(MainForm->sizeY, 0);
    const std::size_t n = Pixels();
    // Pixels() above already uses the new size. The old tables are released before any new block
    // is taken, so the old and new tables are never held together.
    ReleaseTables();
    ring.sizeX = sizeX;
    ring.sizeY = sizeY;

    std::size_t budget = allocLimit;
    // Zeroed blocks whose pages are mapped only when written.
    auto zeroed = [&budget](std::size_t count, std::size_t size) -> void* {
        // Comparing count with budget / size avoids overflowing count * size: with a budget of 100
        // and size 4, 26 items are refused and 25 are taken. A size of 0 is never refused.
        if (size != 0 && count > budget / size) return nullptr;
        // At least one element is asked for, so a 0-pixel frame still gets a non-null block and is
        // not mistaken for a refusal.
        void* p = std::calloc(std::max<std::size_t>(count, 1), size);
        if (p) {
            budget -= count * size;
            PreferHugePages(p, count * size);
        }
        return p;
    };
    // 3. maps
    mapStore_.reset(static_cast<std::int32_t*>(zeroed(4 * n, sizeof(std::int32_t))));
    if (!mapStore_) {
        PassBox("Can not allocate memory for image buffers");
        Close();
        return Sizing::Closed;
    }
    // 4. ring
    ringStore_.reset(static_cast<std::int32_t*>(zeroed(pxsfda::kRingSlots * n, sizeof(std::int32_t))));
    if (!ringStore_) {
        PassBox("Can not allocate memory for detection buffers");
        // No pass may run until the window is opened again.
        StartTr->Enabled = false;
        Collect->Enabled = false;
        // maps.drop stays null, because ReleaseTables cleared it, so TablesReady is false even
        // though mapStore_ is still held.
        return Sizing::NoRing;
    }
    maps.drop = mapStore_.get();
    maps.rise = maps.drop + n;
    maps.dr_tm = maps.rise + n;
    maps.rs_tm = maps.dr_tm + n;
    ring.buf = ringStore_.get();
    StartTr->Enabled = true;

    // 5.-6. object records and their traces: one block, pixels first, then spots
    const std::size_t perTrace = static_cast<std::size_t>(maxFrNum);
    const std::size_t pixFloats = perTrace * pxsfda::kMaxPixs, spotFloats = perTrace * pxsfda::kSpotsInit;
    const char* refused = nullptr;
    // The checks divide the budget left after the maps and ring by sizeof(float) before anything
    // is multiplied; the first check that fails names the table that did not fit.
    if (pixFloats > budget / sizeof(float)) refused = "Pixel Data can not be allocated";
    else if (pixFloats + spotFloats > budget / sizeof(float)) refused = "Spot Data can not be allocated";
    else if (!(traces_ = static_cast<float*>(zeroed(pixFloats + spotFloats, sizeof(float)))))
        refused = "Pixel Data can not be allocated";
    if (refused) {
        // The maps and ring taken above are freed as well, and the window closes.
        ReleaseTables();
        PassBox(refused);
        Close();
        return Sizing::Closed;
    }
    auto fresh = [](PIX& p, float* data) {
        p.x = p.y = p.spot_num = p.p_num = 0;
        p.drop = p.rise = p.dr_tm = p.rs_tm = p.up = p.down = 0;
        p.sUpSD = p.sDownSD = p.pUpSD = p.pDownSD = p.R2 = p.Ptest = 0;
        p.good = true;
        p.data = data;
    };
    // Record i's trace is perTrace floats starting at i * perTrace: with 1000 frames, pix[2]
    // starts at traces_ + 2000, and the spot traces follow all the pixel traces.
    for (int i = 0; i < pxsfda::kMaxPixs; ++i) fresh(pix[i], traces_ + i * perTrace);
    float* spotTraces = traces_ + pixFloats;
    for (int i = 0; i < pxsfda::kSpotsInit; ++i) {
        fresh(spot[i], spotTraces + i * perTrace);
        // Only the spot records have Mtest and Stest cleared here.
        spot[i].Mtest = spot[i].Stest = 0;
    }

    // 7. state of a fresh window
    MainForm->detecting = MainForm->intTracing = false;
    data_ready = show_spots = false;
    ShowDrop->Checked = true;
    ShowTests->Caption = "Drops";
    obj = pix.get();
    SpotPix->Caption = "ShowSpots";
    PrevPix->Enabled = NextPix->Enabled = false;
    collected_pix = 0;
    ShowTests->Enabled = false;
    SpotPix->Enabled = false;
    Cursor = crDefault;
    // 8. the memory estimate, as 32-bit integer arithmetic gives it
    const std::int32_t bytes = static_cast<std::int32_t>(
        static_cast<std::uint32_t>(112u * n + 944000u * static_cast<std::uint32_t>(maxFrNum)));
    // For a 1300 × 1030 frame and 1000 frames: 112 × 1,339,000 is 149,968,000, and adding
    // 944,000,000 gives 1,093,968,000 bytes, shown as "1093Mb allocated".
    const std::int32_t mb = bytes / 1000000;
    StBar->Panels->Items[0]->Text = IntToStr(mb) + "Mb allocated - Click 'Detect'";
    // 9. masks
    std::fill_n(rsMask, 32, '\0');
    std::fill_n(drMask, 32, '\0');
    // 10.
    if (AreaForm && AreaForm->ShowSpotInt->Checked) AreaForm->ShowSpotIntClick(this);
    return Sizing::Sized;
}

void TDetectForm::FormClose(TObject*, TCloseAction&) {
    // A running pass stops before the tables it writes go.
    if (MainForm->detecting || MainForm->intTracing) MainForm->cancel = true;
    MainForm->intTracing = false;
    MainForm->detecting = false;
    MainForm->CrossTimer->Enabled = false;
    MainForm->detectOpen = false;
    // The tables go only after the flags above are cleared.
    ReleaseTables();
    // The main window's Spoting and Detecting commands are enabled again on close.
    MainForm->Spoting->Enabled = true;
    MainForm->Detecting->Enabled = true;
}

// ---- settings ----

void TDetectForm::Aver1X1Click(TObject*) {
    Spat->Caption = "SpotSize(1X1)";
    Aver1X1->Checked = true;
    // span is the half-width of the box, whose side is 2·span+1, so span 0, 1 and 2 give areaSize
    // 1, 9 and 25.
    span = 0;
    areaSize = 1;
}

void TDetectForm::Aver3X3Click(TObject*) {
    Spat->Caption = "SpotSize(3X3)";
    Aver3X3->Checked = true;
    span = 1;
    areaSize = 9;
}

void TDetectForm::Aver5X5Click(TObject*) {
    Spat->Caption = "SpotSize(5X5)";
    Aver5X5->Checked = true;
    span = 2;
    areaSize = 25;
}

void TDetectForm::WindLenClick(TObject*) {
    String text = IntToStr(windLen);
    if (!InputQuery("Set Filter Size (window)", "Filter LEngth (frames)=", text)) return;
    // Text that is no whole number becomes 0, which fails the range check and shows the same
    // message.
    const int v = StrToIntDef(Trim(text), 0);
    if (v < 1 || v > 10) {
        ShowMessage("Value out of Order (1-10)");
        return;
    }
    // A running pass keeps the length it started with in pass_; the new value counts from the next
    // Detect.
    windLen = v;
    WindLen->Caption = "Window=" + IntToStr(v) + "fr";
}

void TDetectForm::SetIntesBinClick(TObject*) {
    String text = FloatToStr(intBin);
    if (!InputQuery("Set Bin size for Intensity distribution", "Bin Size=", text)) return;
    // Text that is no number leaves through BinValue's conversion error before the range check is
    // reached.
    const double v = BinValue(text);
    if (v < 0.1 || v > 1000) {
        ShowMessage("Time/Dlat bin size Out of Order");
        return;
    }
    intBin = v;
    // The distributions are recomputed with the new bin for the table being shown.
    CalcDist(obj);
}

void TDetectForm::SetTimeBinClick(TObject*) {
    String text = FloatToStr(timeBin);
    if (!InputQuery("Set Bin size for Time distribution", "Bin Size=", text)) return;
    const double v = BinValue(text);
    if (v < 0.001 || v > 100) {
        ShowMessage("Time/Dlat bin size Out of Order");
        return;
    }
    timeBin = v;
    CalcDist(obj);
}

void TDetectForm::LimitNofStepsClick(TObject*) {
    String text = IntToStr(numOfSteps);
    if (!InputQuery("Set max Number of Steps in MS-test", "Max N of Steps=", text)) return;
    const int v = StrToIntDef(Trim(text), 0);
    if (v < 2 || v > 9) {
        ShowMessage("Steps Number must be between 2 and 9");
        return;
    }
    numOfSteps = v;
    LimitNofSteps->Caption = "Limit N of Steps (" + IntToStr(v) + ")";
}

void TDetectForm::SaveStepsSeparatelyClick(TObject*) { SaveStepsSeparately->Checked = !SaveStepsSeparately->Checked; }

// ---- the drop and rise pass ----

void TDetectForm::StartTrClick(TObject* Sender) {
    // No pass without the ring, and none inside a running frame loop.
    if (!TablesReady() || !MainForm->fileLoaded || MainForm->playing) return;
    // 1. The pass keeps the spot size and window length it starts with.
    pass_.windLen = windLen;
    pass_.span = span;
    pass_.tempFilterSize = MainForm->tempFilterSize;
    passAreaSize_ = areaSize;
    // detecting marks the pass as running; FormClose reads it to cancel the loop.
    MainForm->detecting = true;
    StartTr->Enabled = false;
    MainForm->intTracing = false;
    // The ring position goes back to the first slot.
    current = 0;
    MainForm->CrossTimer->Enabled = false;
    // 2. maps and counts; the ring holds 0 wherever this pass sums nothing
    std::fill_n(mapStore_.get(), 4 * Pixels(), 0);
    collected_pix = collected_spots = 0;
    pxsfda::ClearRingBorder(ring, pass_.span);
    // 3.
    ShowDrop->Checked = true;
    ShowTests->Enabled = false;
    SpotPix->Enabled = false;
    show_spots = false;
    PrevPix->Enabled = NextPix->Enabled = false;
    SubtrMaxRise->Enabled = AddMaxRise->Enabled = true;
    // 4. the frame loop: DetectPixs per frame, ShowRes at its end
    MainForm->PlayClick(Sender);
    if (!TablesReady()) {   // closed during the pass
        StartTr->Enabled = true;
        return;
    }
    // 5.
    CheckPixNum();
}

// Adds the main window's current frame to the ring and maps, using the settings that pass_ took at
// the start.
void TDetectForm::DetectPixs() {
    const int f = MainForm->frNum;
    // Frames outside 0 to maxFrNum − 1 are passed over: with 1000 frames analysed, frame 1000 and
    // beyond add nothing.
    if (f < 0 || f > maxFrNum - 1 || !TablesReady()) return;
    // A frame of another size than the tables is passed over.
    if (MainForm->sizeX != sizeX || MainForm->sizeY != sizeY) return;
    // The temporal filter size is read again for each frame, unlike the window length and span,
    // which pass_ holds from the start.
    pass_.tempFilterSize = MainForm->tempFilterSize;
    pxsfda::DetectFrame(ring, maps, MainForm->greenOutBuf.get(), f, pass_);
    const int slots = pass_.windLen + 10;
    // The status bar shows the first windLen + 10 characters of each mask, which is 20 characters
    // with a 10-frame window.
    StBar->Panels->Items[0]->Text = String(drMask, slots) + "      " + String(rsMask, slots);
}

// Ends a pass. StartTr is enabled even when the tables are gone, so Detect stays usable.
void TDetectForm::ShowRes() {
    StartTr->Enabled = true;
    if (!TablesReady()) return;
    const std::size_t n = Pixels();
    // The maps are normalised with the spot size the pass started with, so a spot-size change
    // during the pass does not alter the scale.
    pxsfda::Normalise(maps, n, passAreaSize_);
    // The drop image goes to the main window's buffer only when the frame fits its kFramePixels;
    // otherwise only the maps hold the result.
    if (n <= static_cast<std::size_t>(kFramePixels)) {
        WORD* img = MainForm->greenOutBuf.get();
        for (std::size_t i = 0; i < n; ++i) img[i] = pxsfda::ToPixel(drop[i]);
    }
    MainForm->FormPaint(this);
    // An enabled Collect marks a finished pass. In the Drops view, CheckPixNum and RefreshImage
    // then count and draw from the drop image rather than from the objects.
    Collect->Enabled = true;
    ShowDrop->Checked = true;
    ShowTests->Caption = "Drops";
}

void TDetectForm::CheckPixNum() {
    using pxsfda::Mode;
    // The threshold and test follow the view item that is checked, and fall back to Drops when
    // none of the three tests is: with Show P-test checked, they are pedThresh and Ptest.
    int t = dropThresh;
    Mode mode = Mode::Drops;
    if (ShowStest->Checked) {
        t = stepThresh;
        mode = Mode::Stest;
    } else if (ShowPtest->Checked) {
        t = pedThresh;
        mode = Mode::Ptest;
    } else if (ShowMStest->Checked) {
        t = twoSthresh;
        mode = Mode::Mtest;
    }
    // The number of records in the table being shown, spots or pixels.
    const int n = show_spots ? collected_spots : collected_pix;
    int count = 0;
    // After a pass in the Drops view, the count is of image pixels above dropThresh, and a frame
    // too large for the image buffer counts 0. Otherwise MarkAbove counts over the records of the
    // table being shown.
    if (ShowDrop->Checked && Collect->Enabled) {
        if (Pixels() <= static_cast<std::size_t>(kFramePixels))
            count = pxsfda::CountAbove(MainForm->greenOutBuf.get(), sizeX, sizeY, dropThresh);
    } else if (obj) {
        count = pxsfda::MarkAbove(obj, n, mode, t);
    }
    // snprintf cuts the text to 128 bytes, including its terminator.
    char text[128];
    if (show_spots)
        std::snprintf(text, sizeof text, "%d spots above Thresh(%d) (up to %d spots)", count, t, pxsfda::kSpotsInit);
    else std::snprintf(text, sizeof text, "%d pixs above Thresh(%d) (up to %d pixs)", count, t, pxsfda::kMaxPixs);
    StBar->Panels->Items[0]->Text = text;
}

// Redraws the main window's image for the view that is checked, then updates the count and
// repaints.
void TDetectForm::RefreshImage() {
    using pxsfda::Mode;
    const std::size_t n = Pixels();
    if (n <= static_cast<std::size_t>(kFramePixels)) {
        WORD* img = MainForm->greenOutBuf.get();
        const int objects = show_spots ? collected_spots : collected_pix;
        if (ShowDrop->Checked && Collect->Enabled) {
            if (drop) pxsfda::DropImage(drop, n, dropThresh, img);
            else std::fill_n(img, n, 0);
        } else if (ShowStest->Checked) {
            pxsfda::ObjectImage(obj, objects, Mode::Stest, stepThresh, img, sizeX, sizeY);
        } else if (ShowPtest->Checked) {
            pxsfda::ObjectImage(obj, objects, Mode::Ptest, pedThresh, img, sizeX, sizeY);
        } else if (ShowMStest->Checked) {
            pxsfda::ObjectImage(obj, objects, Mode::Mtest, twoSthresh, img, sizeX, sizeY);
        } else {
            pxsfda::ObjectImage(obj, objects, Mode::Drops, dropThresh, img, sizeX, sizeY);
        }
    }
    // The count is updated before the main window repaints.
    CheckPixNum();
    MainForm->FormPaint(this);
}

void TDetectForm::SubtrMaxRiseClick(TObject*) {
    // The two commands alternate: each is enabled only after the other has run, so the rise is
    // subtracted or added back at most once in a row. A new pass enables both.
    if (drop) pxsfda::SubtractRise(drop, rise, Pixels());
    SubtrMaxRise->Enabled = false;
    AddMaxRise->Enabled = true;
    RefreshImage();
}

void TDetectForm::AddMaxRiseClick(TObject*) {
    if (drop) pxsfda::AddRise(drop, rise, Pixels());
    SubtrMaxRise->Enabled = true;
    AddMaxRise->Enabled = false;
    RefreshImage();
}

// ---- image helpers for the main window ----

pximg::ImageStatus TDetectForm::EnlargeROI(ROI roi, WORD* out) {
    // A status other than Ok is also shown in a message box; the status is returned either way.
    const pximg::ImageStatus s = pximg::EnlargeROI(roi, out);
    if (s != pximg::ImageStatus::Ok) ShowMessage(pximg::ImageStatusText(s));
    return s;
}

pximg::ImageStatus TDetectForm::CentreRound(ROI roi, WORD* out) {
    const pximg::ImageStatus s = pximg::CentreRound(roi, out);
    if (s != pximg::ImageStatus::Ok) ShowMessage(pximg::ImageStatusText(s));
    return s;
}
