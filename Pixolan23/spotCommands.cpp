// The tracking window's switch for linking tracks in batch mode.
#include "spot.h"

void TSpotForm::LinkTracksInBatchModeClick(TObject*) {
    LinkTracksInBatchMode->Checked = !LinkTracksInBatchMode->Checked;
}
