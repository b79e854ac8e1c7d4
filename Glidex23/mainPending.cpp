// Commands whose work is not built yet: each does nothing.
#include "main.h"

// Graph output
void TMainForm::PrintZoomClick(TObject*) {}
void TMainForm::PrintGraphsClick(TObject*) {}
void TMainForm::SaveAsBMPClick(TObject*) {}
void TMainForm::SaveDistAsTXTClick(TObject*) {}
void TMainForm::RemeberLeftGraphClick(TObject*) {}
void TMainForm::RemeberRightGraphClick(TObject*) {}
void TMainForm::SetGraphClick(TObject*) {}
void TMainForm::PrintBmp(TBitmap*) {}

// Exports of Dlat, MSD, stop times, velocities and binding times
void TMainForm::SaveMSDdTClick(TObject*) {}
void TMainForm::SaveDlatVersIntClick(TObject*) {}
void TMainForm::SaveDlatVerLenClick(TObject*) {}
void TMainForm::SaveStopTimesClick(TObject*) {}
