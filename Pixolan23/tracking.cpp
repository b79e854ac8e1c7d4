#include "tracking.h"

#include "main.h"

TTrackForm* TrackForm = nullptr;

TTrackForm::TTrackForm(TComponent* Owner) : TForm(Owner) {
    Caption = "Pixolan - Manual Tracking";
    HelpContext = 10092;
    FormStyle = fsStayOnTop;
    Timer = new TTimer(this);
    Timer->Interval = 200;
    Timer->Enabled = false;
    Timer->OnTimer = Handler(this, &TTrackForm::TimerTimer);
    OnClose = Handler(this, &TTrackForm::FormClose);
}

void TTrackForm::AllocData() {}
void TTrackForm::CalcVelAndDraw() {}
void TTrackForm::TimerTimer(TObject*) {}

void TTrackForm::FormClose(TObject*, TCloseAction&) {
    MainForm->tracking = false;
    MainForm->Tracking->Enabled = true;
}
