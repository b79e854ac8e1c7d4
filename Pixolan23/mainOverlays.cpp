// Overlays of the analysis windows' results: tracks, spot map, crosses and the blinking marks.
#include "main.h"

void TMainForm::DrawTracks(TBitmap*) {}
void TMainForm::DrawSpotMap(TBitmap*) {}
void TMainForm::DrawSpotTracks(TBitmap*) {}
void TMainForm::DrawDetectedSpots(TBitmap*) {}
void TMainForm::DrawCrosses(TBitmap*) {}
void TMainForm::DrawCurrentTrack(int) {}
void TMainForm::DrawCross(int, int) {}
void TMainForm::CrossTimerTimer(TObject*) {}
