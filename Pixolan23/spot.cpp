// The automatic tracking window: construction with its menus, graphs, defaults and work maps,
// the per-record arrays, closing, resizing and painting.
#include "spot.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "MenuTable.h"
#include "PxgraphClass.h"
#include "main.h"
#include "measures/Curves.h"
#include "measures/Motion.h"

// Points at the open tracking window. The destructor clears it only when it still points at that
// window.
TSpotForm* SpotForm = nullptr;

namespace {

// Work memory left untouched: its pages are mapped only when a pass writes them.
template <class T>
std::unique_ptr<T[]> Untouched(std::size_t n) {
    // nothrow new yields nullptr on failure, which leaves an empty pointer for the constructor to
    // test. The element values are not set here.
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

// Each graph reads its own data rows, with 2000 x values starting at 0, and series 1 is shown as
// bars of width 1.
void SetUpGraph(TPxgraph& g, float* data) {
    g.data = data;
    g.sizeX = 2000;
    g.firstXval = 0;
    g.graphAttr[1].show = true;
    g.graphAttr[1].grType = gtBar;
    g.graphAttr[1].color = 0xFF0000;
    g.graphAttr[1].width = 1;
    g.graphAttr[1].figSize = 4;
    g.dataReady = true;
    g.axY0lab = "Number of objects";
}

}   // namespace

// The spot arrays are sized by IsBuildL. BuildMenus must run before RefreshLabels, because
// RefreshLabels rewrites the captions of menu items that BuildMenus creates.
TSpotForm::TSpotForm(TComponent* Owner) : TForm(Owner) {
    const std::size_t spots = IsBuildL() ? kMaxSpotsL : kMaxSpots;
    pix.resize(kMaxPixs);
    spot.resize(spots);
    mSpot.resize(spots);
    redSpot.resize(spots);
    dot.resize(kMaxDots);

    Caption = "Pixolan - Automatic Single Particle Tracking (ASPT) ";
    HelpContext = 10081;
    FormStyle = fsStayOnTop;
    Position = poDefaultPosOnly;   // placed where it hides no menu when first shown
    BorderStyle = bsSizeToolWin;
    ClientWidth = 760;
    ClientHeight = 330;
    BuildMenus();
    // A single panel; AllocBuf writes its allocation message into Items[0].
    StatBar = new TStatusBar(this);
    StatBar->Panels->Add()->Width = 700;

    SaveDlg = new TSaveDialog(this);
    SaveDlg->DefaultExt = "txt";
    SaveDlg->Filter = "txt files (for Excel)|*.txt";
    SaveDlg->Options << ofOverwritePrompt;
    SaveDataDlg = new TSaveDialog(this);
    SaveDataDlg->DefaultExt = "pxi";
    SaveDataDlg->Filter = "PXI (XY+Intensity) as Data|*.pxi";
    SaveDataDlg->Options << ofOverwritePrompt;
    OpenDlg = new TOpenDialog(this);
    OpenDlg->DefaultExt = "pxi";
    OpenDlg->Filter = "PXI (XY+Intensity) as Data|*.pxi";
    SaveBmpDlg = new TSavePictureDialog(this);
    SaveBmpDlg->DefaultExt = ".bmp";
    SaveBmpDlg->Filter = "Bitmaps (*.bmp)|*.bmp";
    SaveBmpDlg->Options << ofOverwritePrompt;

    PxgraphLeft = std::make_unique<TPxgraph>();
    PxgraphRight = std::make_unique<TPxgraph>();
    SetUpGraph(*PxgraphLeft, &leftData[0][0]);
    SetUpGraph(*PxgraphRight, &rightData[0][0]);
    // Only series 2 of the left graph is drawn wider.
    PxgraphLeft->graphAttr[2].width = 4;
    PxgraphLeft->axXlab = "Spot intensity (counts/pix)";
    PxgraphRight->axXlab = "Distance (µm)";

    numOFspots = detectPixs = numOfClosed = 0;
    showSpots = true;
    if (MainForm) MainForm->spoting = false;

    // These defaults are set before RefreshLabels, so the Settings captions show them rather than
    // the numbers in the menu table.
    leftBinSize = 10;
    rightBinSize = 0.05;
    quadratSizeUm = 2;
    maxRad = 5;
    minTrackLen = 20;
    sensThr = 10;
    clustThr = 300;
    RefreshLabels();
    scaleX = scaleY = 1.0;

    OnClose = Handler(this, &TSpotForm::FormClose);
    OnResize = Handler(this, &TSpotForm::FormResize);
    OnPaint = Handler(this, &TSpotForm::FormPaint);
    OnMouseMove = Handler(this, &TSpotForm::FormMouseMove);
    OnMouseWheel = Handler(this, &TSpotForm::FormMouseWheel);
    OnKeyDown = Handler(this, &TSpotForm::FormKeyDown);

    // Allocated with nothrow. MapsReady checks the same three pointers before a pass.
    diffBuf = Untouched<float>(kMapPixels);
    spMap = Untouched<float>(kMapPixels);
    curMap = Untouched<std::uint16_t>(kMapPixels);
    if (!diffBuf || !spMap || !curMap) {
        ShowMessage("Can not allocate memory for image buffers");
        // Returning here skips the time table, the mask copy and the window placement whenever a
        // buffer is missing.
        return;
    }
    // Only the first sizeX · sizeY values are cleared. The count is clamped to 0 .. kMapPixels, so
    // a negative or oversized product stays in range.
    std::fill_n(diffBuf.get(), std::clamp(sizeX * sizeY, 0, kMapPixels), 0.0f);
    // Default frame times are 0.03 s apart: frame 10 is at 0.3 s.
    for (int i = 0; i < kMaxTimes; ++i) time[i] = static_cast<float>(0.03 * i);
    // The form keeps its own copy of the 19 × 19 mask and its limits.
    std::copy_n(&pxdet::kMask19.m[0][0], 19 * 19, &mask19[0][0]);
    min19 = pxdet::kMask19.min19;
    max19 = pxdet::kMask19.max19;
    // The right edge sits flush with the screen. The bottom is pulled up, leaving a 20-pixel
    // margin, when it would fall off the screen.
    Left = Screen->Width - Width;
    if (Top + Height > Screen->Height) Top = Screen->Height - Height - 20;
}

TSpotForm::~TSpotForm() {
    // Frees the four frame blocks and intensDistr.
    ReleaseFrameArrays();
    if (SpotForm == this) SpotForm = nullptr;
}

// The menus from one table: member, parent, caption, handler, shortcut, marks, radio group. The
// Settings captions are rewritten with the values in force (RefreshLabels).
void TSpotForm::BuildMenus() {
    using M = TSpotForm;
    using px::kChecked, px::kDisabled, px::kPopup;
    // Both menus are owned by the form. BuildMenuTable fills them from the rows, and the form
    // takes them at the end.
    GraphPopup = new TPopupMenu(this);
    MainMenu = new TMainMenu(this);
    // clang-format off
    const px::MenuRow<M> rows[] = {
        {&M::SetGraphs, nullptr, "Set Graph", &M::SetGraphsClick, "", kPopup, 0},
        {&M::RefreshSpots, nullptr, "Refresh", &M::RefreshClick, "F8", kPopup, 0},
        {&M::LinkTracks, nullptr, "Link Tracks", &M::LinkTracksClick, "", kPopup | kDisabled, 0},
        {&M::SavePXIfile, nullptr, "Save X-Y-Int Data (PXI)", &M::SavePXIfileClick, "", kPopup, 0},
        {&M::ReadPXIpopup, nullptr, "Read X-Y-Int Data (PXI)", nullptr, "", kPopup, 0},
        {&M::SaveGraphAsBMP, nullptr, "Save this Graph as BMP", &M::SaveGraphAsBMPClick, "", kPopup, 0},
        {&M::ShowSpread, nullptr, "ShowSpread", &M::ShowSpreadAtTimeClick, "", kPopup, 0},
        {&M::TrackFilaments, nullptr, "Track Filaments", &M::TrackFilamentsClick, "", kPopup, 0},
        {&M::CalculateDrift, nullptr, "Calculate Drift", &M::CalculateDriftClick, "", kPopup, 0},
        {&M::TwoCamSpotMatch, nullptr, "TwoCam SpotMatch", &M::TwoCamSpotMatchClick, "", kPopup, 0},
        {&M::ShiftLeftHalf, nullptr, "Shift Left Half", &M::ShiftLeftHalfClick, "", kPopup, 0},
        {&M::CorrectSpotDrift, nullptr, "Correct Spot Drift", &M::CorrectSpotDriftClick, "", kPopup, 0},

        {&M::Detect, nullptr, "Detect", &M::DetectClick, "", 0, 0},
        {&M::Tracking, nullptr, "Tracking", &M::TrackingClick, "", kDisabled, 0},

        {&M::Settings, nullptr, "Settings( R5 L10 Q8 C500 )", nullptr, "", 0, 0},
        {&M::MaxRadius, &M::Settings, "Max.Radius=5pix", &M::MaxRadiusClick, "", 0, 0},
        {&M::MinTrack, &M::Settings, "TrackLen >=10 steps ", &M::MinTrackClick, "", 0, 0},
        {&M::SensThr, &M::Settings, "Q-thresh=8", &M::SensThrClick, "", 0, 0},
        {&M::ClustThr, &M::Settings, "Cluster Thresh=500", &M::ClustThrClick, "", 0, 0},
        {&M::SetFWHM, &M::Settings, "Set FWHM (250nm)", &M::SetFWHMClick, "", 0, 0},
        {&M::UseMSDfit, &M::Settings, "Dlat as MSD fit", &M::UseMSDfitClick, "", 0, 0},
        {&M::SubtractBkgr, &M::Settings, "Subtract Background", &M::SubtractBkgrClick, "", kChecked, 0},
        {&M::SetFittingStep, &M::Settings, "Set Fitting Limit (0.1)", &M::SetFittingStepClick, "", 0, 0},
        {&M::LinkTracksInBatchMode, &M::Settings, "LinkTracks in Batch Mode", &M::LinkTracksInBatchModeClick, "", kChecked, 0},
        {&M::StrictJumpLimit, &M::Settings, "Strict Jump Limit", &M::StrictJumpLimitClick, "", kChecked, 0},
        {&M::ExtendedTracking, &M::Settings, "Extended Tracking", &M::ExtendedTrackingClick, "", 0, 0},
        {&M::TrackNumbers, &M::Settings, "Track Numbers", &M::TrackNumbersClick, "", 0, 0},
        {&M::SpotMap, &M::Settings, "Build Spot Map", &M::SpotMapClick, "", 0, 0},
        {&M::TwoColorTracks, &M::Settings, "Two Color Tracks ", &M::TwoColorTracksClick, "", 0, 0},
        {&M::AutoScaling, &M::Settings, "AutoScaling", &M::AutoScalingClick, "", kChecked, 0},
        {&M::AutoBinSize, &M::Settings, "Auto Bin Size", &M::AutoBinSizeClick, "", kChecked, 0},
        {&M::SetLeftBinSize, &M::Settings, "Left Bin Size=10", &M::SetLeftBinSizeClick, "", 0, 0},
        {&M::SetRightBinSize, &M::Settings, "Right Bin Size=0.05", &M::SetRightBinSizeClick, "", 0, 0},
        {&M::QuadratSizeEdit, &M::Settings, "Quadrat Size=2µm", &M::QuadratSizeEditClick, "", 0, 0},
        {&M::SaveMSDdTasCSV, &M::Settings, "Save MSD-dT with PXI", &M::SaveMSDdTasCSVClick, "", 0, 0},

        {&M::ShowMenu, nullptr, "Show", nullptr, "", 0, 0},
        {&M::ShowDiffMap, &M::ShowMenu, "Mobility Map (Dlat)", &M::ShowDiffMapClick, "Alt+D", 0, 0},
        {&M::VelocityMap, &M::ShowMenu, "Velocity Map", &M::VelocityMapClick, "Ctrl+V", 0, 0},
        {&M::TrackMap, &M::ShowMenu, "Track Map", &M::TrackMapClick, "", 0, 0},
        {&M::ShowTracks, &M::ShowMenu, "Static Tracks", &M::ShowTracksClick, "S", 0, 0},
        {&M::TracksInTime, &M::ShowMenu, "Tracks in Time", &M::TracksInTimeClick, "T", 0, 0},
        {&M::PrevSp, &M::ShowMenu, "Prev Spot", &M::PrevSpClick, "PgDn", 0, 0},
        {&M::NextSp, &M::ShowMenu, "Next Spot", &M::NextSpClick, "PgUp", 0, 0},
        {&M::ShowSpots, &M::ShowMenu, "Detected Pixels", &M::ShowSpotsClick, "Alt+S", 0, 0},
        {&M::ShowExtrems, &M::ShowMenu, "Centres (Extr)", &M::ShowExClick, "Alt+E", 0, 0},
        {&M::CurrentSpots, &M::ShowMenu, "Current Spots", &M::CurrentSpotsClick, "F9", 0, 0},
        {&M::ShowDensityMap, &M::ShowMenu, "Density Map", &M::ShowDensityMapClick, "F6", 0, 0},
        {&M::JumpsDistr, &M::ShowMenu, "Dist. to Edge Distr.", &M::JumpsDistrClick, "", 0, 0},
        {&M::ShowMSDdT, &M::ShowMenu, "MSD versus dT", &M::ShowMSDdTClick, "", 0, 0},
        {&M::ShowRMSDverTime, &M::ShowMenu, "Dist. from Origin", &M::ShowRMSDverTimeClick, "", 0, 0},
        {&M::ShowVelDist, &M::ShowMenu, "Velocity Distrib.", &M::ShowVelDistClick, "", 0, 0},
        {&M::IntensDistr, &M::ShowMenu, "Intens. Distr. on Image", &M::IntensDistrClick, "", 0, 0},
        {&M::ShowSpotPositions, &M::ShowMenu, "Spot Map", &M::ShowSpotPositionsClick, "", 0, 0},
        {&M::MobilityFromCenter, &M::ShowMenu, "Mobility From Center", &M::MobilityFromCenterClick, "", 0, 0},

        {&M::DataMenu, nullptr, "Data", nullptr, "", 0, 0},
        {&M::SaveXYInt, &M::DataMenu, "Save X-Y-Int Data (PXI)", &M::SavePXIfileClick, "", kDisabled, 0},
        {&M::ReadPXIfile, &M::DataMenu, "Read X-Y-Int Data (PXI)", &M::ReadPXIfileClick, "", 0, 0},
        {&M::SaveDistribTXT, &M::DataMenu, "Save Distributions as TXT", &M::SaveDistribTXTClick, "", 0, 0},
        {&M::SaveTrackedTXT, &M::DataMenu, "Save Tracked Data as TXT", nullptr, "", 0, 0},
        {&M::IncludeTime, &M::SaveTrackedTXT, "Time Stamps in TXT file", &M::IncludeTimeClick, "", 0, 0},
        {&M::SaveXYIntColumns, &M::SaveTrackedTXT, "Data in Columns", &M::SaveXYIntColumnsClick, "", 0, 0},
        {&M::SavePixelCoordinates, &M::SaveTrackedTXT, "Use Pixel Coordinates", &M::SavePixelCoordinatesClick, "", 0, 0},
        {&M::SaveIntXYasTXT, &M::SaveTrackedTXT, "Save Intens + X +Y Data", &M::SaveIntXYasTXTClick, "", 0, 0},
        {&M::SaveXYasTXT, &M::SaveTrackedTXT, "Save X and Y Data", &M::SaveXYasTXTClick, "", 0, 0},
        {&M::SaveIntAsTXT, &M::SaveTrackedTXT, "Save Intensity Data", &M::SaveIntAsTXTClick, "", 0, 0},
        {&M::SaveVelocityTXT, &M::DataMenu, "Save Velocity Data as TXT", &M::SaveVelocityTXTClick, "", 0, 0},
        {&M::SaveDlatOutlineDistTXT, &M::DataMenu, "Save Dlat - outline Dist (TXT)", &M::SaveDlatOutlineDistTXTClick, "", 0, 0},
        {&M::SaveCurSpots, &M::DataMenu, "Current Spots as TXT", &M::SaveCurSpotsClick, "F5", 0, 0},
        {&M::LinkTracksL, &M::DataMenu, "Link Tracks", &M::LinkTracksClick, "", kDisabled, 0},
        {&M::SaveIntensityDistributionInRecord, &M::DataMenu, "Save Intens. Distr. in Record", &M::SaveIntensityDistributionInRecordClick, "", 0, 0},
        {&M::SaveSpotsInMap, &M::DataMenu, "Save Spots in Map (Int+XY)", &M::SaveSpotsInMapClick, "", 0, 0},
        {&M::SelectedOnly, &M::DataMenu, "Save Selected Spots Only", &M::SelectedOnlyClick, "", 0, 0},
        {&M::SaveRedInt, &M::DataMenu, "SaveRedInt(PXI)", &M::SaveRedIntClick, "", 0, 0},
        {&M::SpotsROIonly, &M::DataMenu, "Cut off Tracks outside ROI ", &M::SpotsROIonlyClick, "", 0, 0},
        {&M::CalcGridMobility, &M::DataMenu, "Calc. Mobility in Quadrats", &M::CalcGridMobilityClick, "", 0, 0},
        {&M::OldPXIformat, &M::DataMenu, "Save in Old PXI format (2016)", &M::OldPXIformatClick, "", 0, 0},
    };
    // clang-format on
    px::BuildMenuTable(this, rows, MainMenu, GraphPopup);
    // The graph popup becomes the form's context menu.
    PopupMenu = GraphPopup;
    Menu = MainMenu;
}

// The slot count also sets how many mSpot entries AllocBuf wires to the frame blocks.
int TSpotForm::TrackSlots() const { return IsBuildL() ? kTrackSlotsL : kTrackSlots; }

bool TSpotForm::MapsReady() {
    // True when all three constructor buffers exist; otherwise the user is told, and the caller
    // gets false.
    if (curMap && spMap && diffBuf) return true;
    PassBox("Can not allocate memory for image buffers");
    return false;
}

void TSpotForm::ReleaseFrameArrays() {
    // Each block is freed and then nulled, so a second call frees nothing twice, since free of
    // null does nothing.
    for (float*& b : frameBlock_) {
        std::free(b);
        b = nullptr;
    }
    // The mSpot pointers point into the blocks, so they are cleared together with them.
    for (SPOT& s : mSpot) s.spInt = s.cX = s.cY = s.redInt = nullptr;
    std::free(intensDistr);
    intensDistr = nullptr;
}

void TSpotForm::AllocBuf() {
    maxFrNum = MainForm->maxFrNum;
    // Capped at kMaxTimes with a notice; a negative count becomes 0 below.
    if (maxFrNum > kMaxTimes) {
        maxFrNum = kMaxTimes;
        PassBox("Record is too long => Analysis limited to 10000 frames");
    }
    maxFrNum = std::max(maxFrNum, 0);
    // The previous record's arrays are freed first, so only the new blocks count toward the limit.
    ReleaseFrameArrays();

    // One zeroed block per array kind: fresh pages read as 0 and are mapped only when written, so
    // a long record opens quickly and memory grows with what the passes store.
    const int slots = TrackSlots();
    // At least one value per slot, so a zero-frame record still gets nonzero blocks.
    const std::size_t perSlot = static_cast<std::size_t>(std::max(maxFrNum, 1));
    const std::size_t blockBytes = static_cast<std::size_t>(slots) * perSlot * sizeof(float);
    std::size_t used = 0;
    for (int k = 0; k < 4; ++k) {
        // frameArrayLimit caps all four blocks together. used never exceeds the limit, so the
        // subtraction cannot go negative. Example: a limit of 1000 MB with 300 MB blocks fits
        // three, and the fourth fails with the spRedInt message.
        if (blockBytes <= frameArrayLimit - used) {
            frameBlock_[k] = static_cast<float*>(std::calloc(static_cast<std::size_t>(slots) * perSlot, sizeof(float)));
            if (frameBlock_[k]) used += blockBytes;
        }
        // A block over the limit or a failed calloc releases every block, tells the user and
        // closes the window.
        if (!frameBlock_[k]) {
            ReleaseFrameArrays();
            PassBox(k < 3 ? "Spot Data can not be allocated" : "Can Not allocate spRedInt");
            Close();
            return;
        }
    }
    // Slot i owns values i · perSlot .. i · perSlot + perSlot − 1 of each block: with perSlot
    // 1000, slot 3 gets 3000 .. 3999.
    for (int i = 0; i < slots; ++i) {
        SPOT& s = mSpot[i];
        s.num = i;
        const std::size_t at = static_cast<std::size_t>(i) * perSlot;
        s.spInt = frameBlock_[0] + at;
        s.cX = frameBlock_[1] + at;
        s.cY = frameBlock_[2] + at;
        s.redInt = frameBlock_[3] + at;
        // Each slot is reset to an empty, open track; dist, dX and dY start at 1000.
        s.x = s.y = s.len = 0;
        s.greenInt = 0;
        s.closed = false;
        s.tagSpNum = -1;
        s.redInd = -1;
        s.dist = 1000;
        s.good = true;
        s.dX = s.dY = 1000;
        s.selected = false;
    }
    // The pass bookkeeping is told that the arrays hold only zeros, which matches what calloc
    // gives.
    passState.written.Reset(slots, maxFrNum, true);   // the arrays hold only zeros
    // 100 values per frame.
    intensDistr = static_cast<float*>(std::calloc(perSlot * 100, sizeof(float)));
    // Saving stays disabled and the ready flags stay false until passes run on the new arrays.
    SavePXIfile->Enabled = false;
    SaveXYInt->Enabled = false;
    tracksReady = diffMapReady = lagTimesMeasured = false;
    // This is a shown estimate, not the bytes allocated above. Example: 1000 frames give 1000 ·
    // 120000 / 10⁶ + 3 = 123, and the L build uses twice the per-frame figure.
    const long long mb = static_cast<long long>(maxFrNum) * (IsBuildL() ? 240000 : 120000) / 1000000 + 3;
    StatBar->Panels->Items[0]->Text = IntToStr(mb) + " Mb allocated, Click 'Detect'";
}

void TSpotForm::FormClose(TObject*, TCloseAction&) {
    // A running pass is asked to stop and given 100 ms before its flags are cleared and its arrays
    // freed.
    if (MainForm->spoting) {
        MainForm->cancel = true;
        Sleep(100);
    }
    MainForm->spoting = false;
    MainForm->spotOpen = false;
    MainForm->trackSpots = false;
    MainForm->CrossTimer->Enabled = false;
    // A further 100 ms after the timer stops, before the frame arrays are released.
    Sleep(100);
    ReleaseFrameArrays();
    // The main window's menu items and Detect are enabled again for the next run.
    MainForm->Spoting->Enabled = true;
    MainForm->Detecting->Enabled = true;
    Detect->Enabled = true;
}

void TSpotForm::FormResize(TObject* Sender) {
    // Each graph takes half the client width and the height above the status bar, with at least 1
    // pixel each way.
    const int w = std::max(ClientWidth / 2, 1);
    const int h = std::max(ClientHeight - StatBar->Height, 1);
    for (TPxgraph* g : {PxgraphLeft.get(), PxgraphRight.get()}) g->Bmp->SetSize(w, h);
    // The right graph is drawn from the middle of the client area.
    PxgraphRight->bmpLeft = ClientWidth / 2;
    FormPaint(Sender);
}

void TSpotForm::FormPaint(TObject*) {
    // Nothing is drawn until data_ready is set.
    if (!data_ready) return;
    // The form's canvas is lent to both graphs only while they draw, and is reset to null
    // afterwards.
    PxgraphLeft->OutputCanvas = Canvas;
    PxgraphRight->OutputCanvas = Canvas;
    PxgraphRight->DrawBmp();
    PxgraphLeft->DrawBmp();
    PxgraphLeft->OutputCanvas = nullptr;
    PxgraphRight->OutputCanvas = nullptr;
}

// Only the x position is kept.
void TSpotForm::FormMouseMove(TObject*, TShiftState, int X, int) { Xpos = X; }

// Wheel turns are passed to the main window's LUT handler.
void TSpotForm::FormMouseWheel(TObject* Sender, TShiftState, int, TPoint, bool&) { MainForm->LUTClick(Sender); }

void TSpotForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
    // Key presses go to the main window's handler.
    MainForm->FormKeyDown(Sender, Key, Shift);
}

// ---- measures shared with the measurements window ----
float TSpotForm::Distribution(float* data, float* xVals, float* yVals, int limD, int limO, float stepSz) {
    // FillHistogram's status is turned into a notice; maxV is returned whatever the status.
    HistStatus st = HistStatus::Ok;
    const float maxV = FillHistogram(data, xVals, yVals, limD, limO, stepSz, &st);
    if (st == HistStatus::NegativeValue) PassNotice("Distribution - val < 0.0", 2);
    if (st == HistStatus::TooManyBins) PassNotice("Too many bins", 2);
    return maxV;
}

// Forwards to LineR2 over first .. last.
double TSpotForm::R2calc(int first, int last, float* x, float* y) { return LineR2(first, last, x, y); }
