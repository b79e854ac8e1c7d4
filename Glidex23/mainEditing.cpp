// Track editing commands and running filters of the main window. Glue: the edits are those of
// stats/Editing.h; the measures and the hub follow as each command needs.
#include "main.h"

#include "stats/Editing.h"

#include <vector>

void TMainForm::RemeasureDlatAndVel() { glidex::RemeasureDlatAndSpeed(spot, objNum, MeasureSettings(), msd, Dlat); }

// The drift tables stay for the track window's drift view; nothing is recomputed or redrawn.
void TMainForm::CorrectForDriftClick(TObject*) { glidex::CorrectForDrift(spot, objNum, driftX, driftY, count); }

void TMainForm::RemoveEndsClick(TObject*) {
    for (int i = 0; i < objNum; ++i) glidex::RemoveEnds(spot[i]);
    RemeasureDlatAndVel();
    CalcDist(spot);
}

void TMainForm::RemoveDupicatesClick(TObject*) {
    glidex::RemoveDuplicates(spot, objNum);
    CalcDist(spot);
}

void TMainForm::RemoveLandingsClick(TObject*) {
    glidex::RemoveLandings(spot, objNum, intThresh);
    CalcDist(spot);
}

void TMainForm::RemoveStaticSpotsClick(TObject*) {
    glidex::RemoveStaticSpots(spot, objNum, intThresh, minNumDataPoints);
    CalcDist(spot);
}

// The graphs show the shift only after the next command that runs the hub.
void TMainForm::ShiftOneTimeStepClick(TObject*) { glidex::ShiftOneFrame(spot, objNum); }

void TMainForm::LeftRightTracksClick(TObject*) {
    glidex::RotateAllLeftToRight(spot, objNum, MeasureSettings());
    CalcDist(spot);
}

void TMainForm::NormIntensityClick(TObject*) {
    glidex::NormIntensityAt(spot, objNum, startFrame);
    CalcDist(spot);
}

void TMainForm::NormIntenThreshClick(TObject*) {
    if (intThresh < 0.01) {
        ShowMessage("Intens Threshold is too low");
        return;
    }
    glidex::NormIntensityBy(spot, objNum, intThresh);
    CalcDist(spot);
}

void TMainForm::RunningAverage(int n) {
    for (int i = 0; i < objNum; ++i) glidex::RunningAverage(spot[i], n, filter);
}

void TMainForm::MedianFilter(float* input, float* output, int n, int m) { glidex::MedianFilter(input, output, n, m); }

void TMainForm::RunningAverage3Click(TObject*) {
    RunningAverage(3);
    CalcDist(spot);
}

void TMainForm::RunningAverage5Click(TObject*) {
    RunningAverage(5);
    CalcDist(spot);
}

void TMainForm::RunningAverage7Click(TObject*) {
    RunningAverage(7);
    CalcDist(spot);
}

void TMainForm::RunningMed3Click(TObject*) {
    std::vector<float> copy(glidex::kMaxPoints);
    for (int i = 0; i < objNum; ++i) glidex::RunningMedian(spot[i], 3, copy.data());
    CalcDist(spot);
}

void TMainForm::RunningMed5Click(TObject*) {
    std::vector<float> copy(glidex::kMaxPoints);
    for (int i = 0; i < objNum; ++i) glidex::RunningMedian(spot[i], 5, copy.data());
    CalcDist(spot);
}

// With the intensity time course on the right graph the command takes that graph to four curves; no
// bleaching correction is applied to the tracks or curves.
void TMainForm::CorrectBleachingClick(TObject*) {
    if (!R_ShowTimeCourse->Checked) {
        ShowMessage("Select 'Intens ver Time' first");
        return;
    }
    RightGraph->numOfGraphs = 4;
}
