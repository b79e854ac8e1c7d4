#include "spot.h"

#include "PxgraphClass.h"
#include "main.h"
#include "measures/Curves.h"
#include "measures/Motion.h"

TSpotForm* SpotForm = nullptr;

TSpotForm::TSpotForm(TComponent* Owner)
    : TForm(Owner), mSpot(kMaxSpots), redSpot(kMaxSpots), dot(kMaxDots) {
    Caption = "Pixolan - Automatic Single Particle Tracking (ASPT) ";
    HelpContext = 10081;
    FormStyle = fsStayOnTop;
    MainMenu = new TMainMenu(this);
    TMenuItem* show = MainMenu->Items->AddItem("Show");
    ShowTracks = show->AddItem("Show Tracks", Handler(this, &TSpotForm::ShowTracksClick));
    TracksInTime = show->AddItem("Tracks in Time", Handler(this, &TSpotForm::TracksInTimeClick));
    SpotMap = show->AddItem("Spot Map");
    IntensDistr = show->AddItem("Intensity Distribution");
    TwoColorTracks = show->AddItem("Two Color Tracks");
    TrackNumbers = show->AddItem("Track Numbers");
    TMenuItem* set = MainMenu->Items->AddItem("Settings");
    SetFWHM = set->AddItem("Set FWHM (250nm)");
    SetFittingStep = set->AddItem("Set Fitting Limit (0.1)");
    Menu = MainMenu;
    StatBar = new TStatusBar(this);
    StatBar->Panels->Add()->Width = 400;
    PxgraphLeft = std::make_unique<TPxgraph>();
    OnClose = Handler(this, &TSpotForm::FormClose);
    OnResize = Handler(this, &TSpotForm::FormResize);
}

TSpotForm::~TSpotForm() = default;

void TSpotForm::AllocBuf() {}
void TSpotForm::FormResize(TObject*) {}
void TSpotForm::FillActinMasks(double) {}
void TSpotForm::RefreshLabels() {}
void TSpotForm::RefreshClick(TObject*) {}
void TSpotForm::Spotter() {}
void TSpotForm::SpotterFox() {}
void TSpotForm::TrackDetectedSpots() {}
void TSpotForm::ShowRes() { MainForm->trackSpots = false; }
void TSpotForm::TracksInTimeClick(TObject*) {}
void TSpotForm::ShowTracksClick(TObject*) {}
void TSpotForm::CurrentSpotsClick(TObject*) {}
void TSpotForm::ShowVelDistClick(TObject*) {}
void TSpotForm::CalcDist() {}
void TSpotForm::GraphOut() {}

void TSpotForm::DetectClick(TObject* Sender) {
    MainForm->spoting = true;
    MainForm->PlayClick(Sender);
}

void TSpotForm::TrackingClick(TObject* Sender) {
    MainForm->trackSpots = true;
    MainForm->PlayClick(Sender);
}

void TSpotForm::FormClose(TObject*, TCloseAction&) {
    MainForm->spoting = false;
    MainForm->spotOpen = false;
    MainForm->trackSpots = false;
    MainForm->CrossTimer->Enabled = false;
    MainForm->Spoting->Enabled = true;
    MainForm->Detecting->Enabled = true;
}

// ---- measures shared with the measurements window ----
float TSpotForm::Distribution(float* data, float* xVals, float* yVals, int limD, int limO, float stepSz) {
    HistStatus st = HistStatus::Ok;
    const float maxV = FillHistogram(data, xVals, yVals, limD, limO, stepSz, &st);
    if (st == HistStatus::NegativeValue) MainForm->DisplayMessage("Distribution - val < 0.0", 2);
    if (st == HistStatus::TooManyBins) MainForm->DisplayMessage("Too many bins", 2);
    return maxV;
}

double TSpotForm::R2calc(int first, int last, float* x, float* y) { return LineR2(first, last, x, y); }
