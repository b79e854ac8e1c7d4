// Palettes and the status bar.
#include <algorithm>
#include <cstdio>

#include "main.h"
#include "spot.h"

void TMainForm::Area() {}
void TMainForm::IntensityOverTime() {}
void TMainForm::BuildAveragedSpot() {}
