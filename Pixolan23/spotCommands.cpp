// Commands of the tracking window's menus whose work is still to come: each exists, is bound to its
// item and does nothing yet, except the guard of the commands that need the work maps.
#include "main.h"
#include "spot.h"

void TSpotForm::UseMSDfitClick(TObject*) {}
void TSpotForm::LinkTracksInBatchModeClick(TObject*) { LinkTracksInBatchMode->Checked = !LinkTracksInBatchMode->Checked; }
void TSpotForm::TrackNumbersClick(TObject*) {}
void TSpotForm::SpotMapClick(TObject*) {}
void TSpotForm::TwoColorTracksClick(TObject*) {}
void TSpotForm::QuadratSizeEditClick(TObject*) {}
void TSpotForm::ShowDiffMapClick(TObject*) {
    if (!MapsReady()) return;
}
void TSpotForm::VelocityMapClick(TObject*) {
    if (!MapsReady()) return;
}
void TSpotForm::TrackMapClick(TObject*) {
    if (!MapsReady()) return;
}
void TSpotForm::ShowTracksClick(TObject*) {}
void TSpotForm::TracksInTimeClick(TObject*) {}
void TSpotForm::ShowDensityMapClick(TObject*) {
    if (!MapsReady()) return;
}
void TSpotForm::IntensDistrClick(TObject*) {}
void TSpotForm::ShowSpotPositionsClick(TObject*) {}
void TSpotForm::MobilityFromCenterClick(TObject*) {}
void TSpotForm::SaveIntensityDistributionInRecordClick(TObject*) {}
void TSpotForm::SaveSpotsInMapClick(TObject*) {}
void TSpotForm::CalcGridMobilityClick(TObject*) {}
