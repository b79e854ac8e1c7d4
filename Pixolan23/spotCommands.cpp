// Commands of the tracking window's menus whose work is still to come: each exists, is bound to its
// item and does nothing yet, except the guard of the commands that need the work maps.
#include "main.h"
#include "spot.h"

void TSpotForm::SaveGraphAsBMPClick(TObject*) {}
void TSpotForm::ShowSpreadAtTimeClick(TObject*) {}
void TSpotForm::CalculateDriftClick(TObject*) {}
void TSpotForm::TwoCamSpotMatchClick(TObject*) {}
void TSpotForm::ShiftLeftHalfClick(TObject*) {}
void TSpotForm::CorrectSpotDriftClick(TObject*) {}
void TSpotForm::LinkTracksInBatchModeClick(TObject*) { LinkTracksInBatchMode->Checked = !LinkTracksInBatchMode->Checked; }
void TSpotForm::ShowRMSDverTimeClick(TObject*) {}
void TSpotForm::SaveDistribTXTClick(TObject*) {}
void TSpotForm::IncludeTimeClick(TObject*) {}
void TSpotForm::SaveXYIntColumnsClick(TObject*) {}
void TSpotForm::SavePixelCoordinatesClick(TObject*) {}
void TSpotForm::SaveIntXYasTXTClick(TObject*) {}
void TSpotForm::SaveXYasTXTClick(TObject*) {}
void TSpotForm::SaveIntAsTXTClick(TObject*) {}
void TSpotForm::SaveVelocityTXTClick(TObject*) {}
void TSpotForm::SaveDlatOutlineDistTXTClick(TObject*) {}
void TSpotForm::SaveCurSpotsClick(TObject*) {}
void TSpotForm::SpotsROIonlyClick(TObject*) {}
