// The main window's velocity step: frames between the two points of every velocity.
#include "SysUtils.h"
#include "main.h"
#include "spot.h"

void TMainForm::SetVelocityStepClick(TObject* Sender) {
    String text = IntToStr(velStep);
    if (!InputQuery("Interval for Velocity Measurements", "interval (in frames)", text)) return;
    const int v = StrToIntDef(text, 0);
    if (v < 1 || v > 100) {
        ShowMessage("Velocity Step is out of order");
        return;
    }
    velStep = v;
    SetVelocityStep->Caption = "Set Velocity Step (" + IntToStr(v) + ")";
    if (SpotForm->tracksReady) SpotForm->ShowVelDistClick(Sender);
}
