// The automatic tracking window: construction with its menus, graphs, defaults and work maps,
// the per-record arrays, closing, resizing and painting.
#include "spot.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "PxgraphClass.h"
#include "main.h"
#include "measures/Curves.h"
#include "measures/Motion.h"

TSpotForm* SpotForm = nullptr;

namespace {

// Work memory left untouched: its pages are mapped only when a pass writes them.
template <class T>
std::unique_ptr<T[]> Untouched(std::size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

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

}  // namespace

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
    PxgraphLeft->graphAttr[2].width = 4;
    PxgraphLeft->axXlab = "Spot intensity (counts/pix)";
    PxgraphRight->axXlab = "Distance (µm)";

    numOFspots = detectPixs = numOfClosed = 0;
    showSpots = true;
    if (MainForm) MainForm->spoting = false;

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

    diffBuf = Untouched<float>(kMapPixels);
    spMap = Untouched<float>(kMapPixels);
    curMap = Untouched<std::uint16_t>(kMapPixels);
    if (!diffBuf || !spMap || !curMap) {
        ShowMessage("Can not allocate memory for image buffers");
        return;
    }
    std::fill_n(diffBuf.get(), std::clamp(sizeX * sizeY, 0, kMapPixels), 0.0f);
    for (int i = 0; i < kMaxTimes; ++i) time[i] = static_cast<float>(0.03 * i);
    std::copy_n(&pxdet::kMask19.m[0][0], 19 * 19, &mask19[0][0]);
    min19 = pxdet::kMask19.min19;
    max19 = pxdet::kMask19.max19;
    Left = Screen->Width - Width;
    if (Top + Height > Screen->Height) Top = Screen->Height - Height - 20;
}

TSpotForm::~TSpotForm() {
    ReleaseFrameArrays();
    if (SpotForm == this) SpotForm = nullptr;
}

void TSpotForm::BuildMenus() {
    auto H = [this](void (TSpotForm::*m)(TObject*)) { return Handler(this, m); };
    auto checked = [](TMenuItem* it) {
        it->Checked = true;
        return it;
    };

    GraphPopup = new TPopupMenu(this);
    TMenuItem* pop = GraphPopup->Items;
    SetGraphs = pop->AddItem("Set Graph", H(&TSpotForm::SetGraphsClick));
    RefreshSpots = pop->AddItem("Refresh", H(&TSpotForm::RefreshClick), ShortCut(VK_F8, {}));
    LinkTracks = pop->AddItem("Link Tracks", H(&TSpotForm::LinkTracksClick));
    LinkTracks->Enabled = false;
    SavePXIfile = pop->AddItem("Save X-Y-Int Data (PXI)", H(&TSpotForm::SavePXIfileClick));
    ReadPXIpopup = pop->AddItem("Read X-Y-Int Data (PXI)");
    SaveGraphAsBMP = pop->AddItem("Save this Graph as BMP", H(&TSpotForm::SaveGraphAsBMPClick));
    ShowSpread = pop->AddItem("ShowSpread", H(&TSpotForm::ShowSpreadAtTimeClick));
    TrackFilaments = pop->AddItem("Track Filaments", H(&TSpotForm::TrackFilamentsClick));
    CalculateDrift = pop->AddItem("Calculate Drift", H(&TSpotForm::CalculateDriftClick));
    TwoCamSpotMatch = pop->AddItem("TwoCam SpotMatch", H(&TSpotForm::TwoCamSpotMatchClick));
    ShiftLeftHalf = pop->AddItem("Shift Left Half", H(&TSpotForm::ShiftLeftHalfClick));
    CorrectSpotDrift = pop->AddItem("Correct Spot Drift", H(&TSpotForm::CorrectSpotDriftClick));
    PopupMenu = GraphPopup;

    MainMenu = new TMainMenu(this);
    TMenuItem* bar = MainMenu->Items;
    Detect = bar->AddItem("Detect", H(&TSpotForm::DetectClick));
    Tracking = bar->AddItem("Tracking", H(&TSpotForm::TrackingClick));
    Tracking->Enabled = false;

    Settings = bar->AddItem("Settings( R5 L10 Q8 C500 )");
    MaxRadius = Settings->AddItem("Max.Radius=5pix", H(&TSpotForm::MaxRadiusClick));
    MinTrack = Settings->AddItem("TrackLen >=10 steps ", H(&TSpotForm::MinTrackClick));
    SensThr = Settings->AddItem("Q-thresh=8", H(&TSpotForm::SensThrClick));
    ClustThr = Settings->AddItem("Cluster Thresh=500", H(&TSpotForm::ClustThrClick));
    SetFWHM = Settings->AddItem("Set FWHM (250nm)", H(&TSpotForm::SetFWHMClick));
    UseMSDfit = Settings->AddItem("Dlat as MSD fit", H(&TSpotForm::UseMSDfitClick));
    SubtractBkgr = checked(Settings->AddItem("Subtract Background", H(&TSpotForm::SubtractBkgrClick)));
    SetFittingStep = Settings->AddItem("Set Fitting Limit (0.1)", H(&TSpotForm::SetFittingStepClick));
    LinkTracksInBatchMode =
        checked(Settings->AddItem("LinkTracks in Batch Mode", H(&TSpotForm::LinkTracksInBatchModeClick)));
    StrictJumpLimit = checked(Settings->AddItem("Strict Jump Limit", H(&TSpotForm::StrictJumpLimitClick)));
    ExtendedTracking = Settings->AddItem("Extended Tracking", H(&TSpotForm::ExtendedTrackingClick));
    TrackNumbers = Settings->AddItem("Track Numbers", H(&TSpotForm::TrackNumbersClick));
    SpotMap = Settings->AddItem("Build Spot Map", H(&TSpotForm::SpotMapClick));
    TwoColorTracks = Settings->AddItem("Two Color Tracks ", H(&TSpotForm::TwoColorTracksClick));
    AutoScaling = checked(Settings->AddItem("AutoScaling", H(&TSpotForm::AutoScalingClick)));
    AutoBinSize = checked(Settings->AddItem("Auto Bin Size", H(&TSpotForm::AutoBinSizeClick)));
    SetLeftBinSize = Settings->AddItem("Left Bin Size=10", H(&TSpotForm::SetLeftBinSizeClick));
    SetRightBinSize = Settings->AddItem("Right Bin Size=0.05", H(&TSpotForm::SetRightBinSizeClick));
    QuadratSizeEdit = Settings->AddItem("Quadrat Size=2µm", H(&TSpotForm::QuadratSizeEditClick));
    SaveMSDdTasCSV = Settings->AddItem("Save MSD-dT with PXI", H(&TSpotForm::SaveMSDdTasCSVClick));

    ShowMenu = bar->AddItem("Show");
    ShowDiffMap = ShowMenu->AddItem("Mobility Map (Dlat)", H(&TSpotForm::ShowDiffMapClick), ShortCut('D', ssAlt));
    VelocityMap = ShowMenu->AddItem("Velocity Map", H(&TSpotForm::VelocityMapClick), ShortCut('V', ssCtrl));
    TrackMap = ShowMenu->AddItem("Track Map", H(&TSpotForm::TrackMapClick));
    ShowTracks = ShowMenu->AddItem("Static Tracks", H(&TSpotForm::ShowTracksClick), ShortCut('S', {}));
    TracksInTime = ShowMenu->AddItem("Tracks in Time", H(&TSpotForm::TracksInTimeClick), ShortCut('T', {}));
    PrevSp = ShowMenu->AddItem("Prev Spot", H(&TSpotForm::PrevSpClick), ShortCut(VK_NEXT, {}));
    NextSp = ShowMenu->AddItem("Next Spot", H(&TSpotForm::NextSpClick), ShortCut(VK_PRIOR, {}));
    ShowSpots = ShowMenu->AddItem("Detected Pixels", H(&TSpotForm::ShowSpotsClick), ShortCut('S', ssAlt));
    ShowExtrems = ShowMenu->AddItem("Centres (Extr)", H(&TSpotForm::ShowExClick), ShortCut('E', ssAlt));
    CurrentSpots = ShowMenu->AddItem("Current Spots", H(&TSpotForm::CurrentSpotsClick), ShortCut(VK_F9, {}));
    ShowDensityMap = ShowMenu->AddItem("Density Map", H(&TSpotForm::ShowDensityMapClick), ShortCut(VK_F6, {}));
    JumpsDistr = ShowMenu->AddItem("Dist. to Edge Distr.", H(&TSpotForm::JumpsDistrClick));
    ShowMSDdT = ShowMenu->AddItem("MSD versus dT", H(&TSpotForm::ShowMSDdTClick));
    ShowRMSDverTime = ShowMenu->AddItem("Dist. from Origin", H(&TSpotForm::ShowRMSDverTimeClick));
    ShowVelDist = ShowMenu->AddItem("Velocity Distrib.", H(&TSpotForm::ShowVelDistClick));
    IntensDistr = ShowMenu->AddItem("Intens. Distr. on Image", H(&TSpotForm::IntensDistrClick));
    ShowSpotPositions = ShowMenu->AddItem("Spot Map", H(&TSpotForm::ShowSpotPositionsClick));
    MobilityFromCenter = ShowMenu->AddItem("Mobility From Center", H(&TSpotForm::MobilityFromCenterClick));

    DataMenu = bar->AddItem("Data");
    SaveXYInt = DataMenu->AddItem("Save X-Y-Int Data (PXI)", H(&TSpotForm::SavePXIfileClick));
    SaveXYInt->Enabled = false;
    ReadPXIfile = DataMenu->AddItem("Read X-Y-Int Data (PXI)", H(&TSpotForm::ReadPXIfileClick));
    SaveDistribTXT = DataMenu->AddItem("Save Distributions as TXT", H(&TSpotForm::SaveDistribTXTClick));
    SaveTrackedTXT = DataMenu->AddItem("Save Tracked Data as TXT");
    IncludeTime = SaveTrackedTXT->AddItem("Time Stamps in TXT file", H(&TSpotForm::IncludeTimeClick));
    SaveXYIntColumns = SaveTrackedTXT->AddItem("Data in Columns", H(&TSpotForm::SaveXYIntColumnsClick));
    SavePixelCoordinates =
        SaveTrackedTXT->AddItem("Use Pixel Coordinates", H(&TSpotForm::SavePixelCoordinatesClick));
    SaveIntXYasTXT = SaveTrackedTXT->AddItem("Save Intens + X +Y Data", H(&TSpotForm::SaveIntXYasTXTClick));
    SaveXYasTXT = SaveTrackedTXT->AddItem("Save X and Y Data", H(&TSpotForm::SaveXYasTXTClick));
    SaveIntAsTXT = SaveTrackedTXT->AddItem("Save Intensity Data", H(&TSpotForm::SaveIntAsTXTClick));
    SaveVelocityTXT = DataMenu->AddItem("Save Velocity Data as TXT", H(&TSpotForm::SaveVelocityTXTClick));
    SaveDlatOutlineDistTXT =
        DataMenu->AddItem("Save Dlat - outline Dist (TXT)", H(&TSpotForm::SaveDlatOutlineDistTXTClick));
    SaveCurSpots = DataMenu->AddItem("Current Spots as TXT", H(&TSpotForm::SaveCurSpotsClick), ShortCut(VK_F5, {}));
    LinkTracksL = DataMenu->AddItem("Link Tracks", H(&TSpotForm::LinkTracksClick));
    LinkTracksL->Enabled = false;
    SaveIntensityDistributionInRecord = DataMenu->AddItem("Save Intens. Distr. in Record",
                                                          H(&TSpotForm::SaveIntensityDistributionInRecordClick));
    SaveSpotsInMap = DataMenu->AddItem("Save Spots in Map (Int+XY)", H(&TSpotForm::SaveSpotsInMapClick));
    SelectedOnly = DataMenu->AddItem("Save Selected Spots Only", H(&TSpotForm::SelectedOnlyClick));
    SaveRedInt = DataMenu->AddItem("SaveRedInt(PXI)", H(&TSpotForm::SaveRedIntClick));
    SpotsROIonly = DataMenu->AddItem("Cut off Tracks outside ROI ", H(&TSpotForm::SpotsROIonlyClick));
    CalcGridMobility = DataMenu->AddItem("Calc. Mobility in Quadrats", H(&TSpotForm::CalcGridMobilityClick));
    OldPXIformat = DataMenu->AddItem("Save in Old PXI format (2016)", H(&TSpotForm::OldPXIformatClick));

    Menu = MainMenu;
}

int TSpotForm::TrackSlots() const { return IsBuildL() ? kTrackSlotsL : kTrackSlots; }

bool TSpotForm::MapsReady() {
    if (curMap && spMap && diffBuf) return true;
    ShowMessage("Can not allocate memory for image buffers");
    return false;
}

void TSpotForm::ReleaseFrameArrays() {
    for (float*& b : frameBlock_) {
        std::free(b);
        b = nullptr;
    }
    for (SPOT& s : mSpot) s.spInt = s.cX = s.cY = s.redInt = nullptr;
    std::free(intensDistr);
    intensDistr = nullptr;
}

void TSpotForm::AllocBuf() {
    maxFrNum = MainForm->maxFrNum;
    if (maxFrNum > kMaxTimes) {
        maxFrNum = kMaxTimes;
        PassBox("Record is too long => Analysis limited to 10000 frames");
    }
    maxFrNum = std::max(maxFrNum, 0);
    ReleaseFrameArrays();

    // One zeroed block per array kind: fresh pages read as 0 and are mapped only when written, so
    // a long record opens quickly and memory grows with what the passes store.
    const int slots = TrackSlots();
    const std::size_t perSlot = static_cast<std::size_t>(std::max(maxFrNum, 1));
    const std::size_t blockBytes = static_cast<std::size_t>(slots) * perSlot * sizeof(float);
    std::size_t used = 0;
    for (int k = 0; k < 4; ++k) {
        if (blockBytes <= frameArrayLimit - used) {
            frameBlock_[k] = static_cast<float*>(std::calloc(static_cast<std::size_t>(slots) * perSlot, sizeof(float)));
            if (frameBlock_[k]) used += blockBytes;
        }
        if (!frameBlock_[k]) {
            ReleaseFrameArrays();
            ShowMessage(k < 3 ? "Spot Data can not be allocated" : "Can Not allocate spRedInt");
            Close();
            return;
        }
    }
    for (int i = 0; i < slots; ++i) {
        SPOT& s = mSpot[i];
        s.num = i;
        const std::size_t at = static_cast<std::size_t>(i) * perSlot;
        s.spInt = frameBlock_[0] + at;
        s.cX = frameBlock_[1] + at;
        s.cY = frameBlock_[2] + at;
        s.redInt = frameBlock_[3] + at;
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
    passState.written.Reset(slots, maxFrNum, true);   // the arrays hold only zeros
    intensDistr = static_cast<float*>(std::calloc(perSlot * 100, sizeof(float)));
    SavePXIfile->Enabled = false;
    SaveXYInt->Enabled = false;
    tracksReady = diffMapReady = lagTimesMeasured = false;
    const long long mb = static_cast<long long>(maxFrNum) * (IsBuildL() ? 240000 : 120000) / 1000000 + 3;
    StatBar->Panels->Items[0]->Text = IntToStr(mb) + " Mb allocated, Click 'Detect'";
}

void TSpotForm::FormClose(TObject*, TCloseAction&) {
    if (MainForm->spoting) {
        MainForm->cancel = true;
        Sleep(100);
    }
    MainForm->spoting = false;
    MainForm->spotOpen = false;
    MainForm->trackSpots = false;
    MainForm->CrossTimer->Enabled = false;
    Sleep(100);
    ReleaseFrameArrays();
    MainForm->Spoting->Enabled = true;
    MainForm->Detecting->Enabled = true;
    Detect->Enabled = true;
}

void TSpotForm::FormResize(TObject* Sender) {
    const int w = std::max(ClientWidth / 2, 1);
    const int h = std::max(ClientHeight - StatBar->Height, 1);
    for (TPxgraph* g : {PxgraphLeft.get(), PxgraphRight.get()}) g->Bmp->SetSize(w, h);
    PxgraphRight->bmpLeft = ClientWidth / 2;
    FormPaint(Sender);
}

void TSpotForm::FormPaint(TObject*) {
    if (!data_ready) return;
    PxgraphLeft->OutputCanvas = Canvas;
    PxgraphRight->OutputCanvas = Canvas;
    PxgraphRight->DrawBmp();
    PxgraphLeft->DrawBmp();
    PxgraphLeft->OutputCanvas = nullptr;
    PxgraphRight->OutputCanvas = nullptr;
}

void TSpotForm::FormMouseMove(TObject*, TShiftState, int X, int) { Xpos = X; }

void TSpotForm::FormMouseWheel(TObject* Sender, TShiftState, int, TPoint, bool&) { MainForm->LUTClick(Sender); }

void TSpotForm::FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) { MainForm->FormKeyDown(Sender, Key, Shift); }

// ---- measures shared with the measurements window ----
float TSpotForm::Distribution(float* data, float* xVals, float* yVals, int limD, int limO, float stepSz) {
    HistStatus st = HistStatus::Ok;
    const float maxV = FillHistogram(data, xVals, yVals, limD, limO, stepSz, &st);
    if (st == HistStatus::NegativeValue) PassNotice("Distribution - val < 0.0", 2);
    if (st == HistStatus::TooManyBins) PassNotice("Too many bins", 2);
    return maxV;
}

double TSpotForm::R2calc(int first, int last, float* x, float* y) { return LineR2(first, last, x, y); }
