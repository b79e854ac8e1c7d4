// Display modes and the statistics export of the detection window: empty bodies so the batch links.
#include "detect.h"

void TDetectForm::ShowStestClick(TObject*) {}
void TDetectForm::ShowPtestClick(TObject*) {}
void TDetectForm::ShowMStestClick(TObject*) {}
void TDetectForm::SpotPixClick(TObject*) {}
void TDetectForm::SaveTXTClick(TObject*) {}
