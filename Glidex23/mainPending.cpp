// Commands whose work is not built yet: each does nothing.
#include "main.h"

// Exports of Dlat, MSD, stop times, velocities and binding times
void TMainForm::SaveTimeBeforeBindingClick(TObject*) {}
void TMainForm::SaveBoundTimeClick(TObject*) {}
void TMainForm::SaveGreenBindingSpotsClick(TObject*) {}
void TMainForm::SaveGreenSplittingSpotsClick(TObject*) {}

// Multi-Gaussian fit
void TMainForm::MGaussFitClick(TObject*) {}

// Pairs and binding
void TMainForm::FindDualTracksClick(TObject*) {}
void TMainForm::LeaveDualsPartsOnlyClick(TObject*) {}
void TMainForm::DynamicBindingClick(TObject*) {}
void TMainForm::ShiftDownClick(TObject*) {}
void TMainForm::MatchTracksClick(TObject*) {}

// Settings
void TMainForm::IntStepClick(TObject*) {}
void TMainForm::SetDlatBinClick(TObject*) {}
void TMainForm::DistBinSetClick(TObject*) {}
void TMainForm::VelocityBinSetClick(TObject*) {}
void TMainForm::SetVelocityStepClick(TObject*) {}
void TMainForm::TimeMinutesClick(TObject*) {}
void TMainForm::SetStestThreshClick(TObject*) {}
void TMainForm::Time0Click(TObject*) {}
void TMainForm::UseMSDslopeClick(TObject*) {}
void TMainForm::SetMSDfittingLimitClick(TObject*) {}
void TMainForm::VelocityLimitClick(TObject*) {}
void TMainForm::HighVelocityThreshClick(TObject*) {}
void TMainForm::MinNumDataPointsSetClick(TObject*) {}
void TMainForm::SetDistanceLimitClick(TObject*) {}
void TMainForm::UseTimeWindowClick(TObject*) {}
void TMainForm::StartFrameClick(TObject*) {}
void TMainForm::SetIntThreshClick(TObject*) {}
void TMainForm::SetDlatThreshClick(TObject*) {}
void TMainForm::SetVelThreshClick(TObject*) {}

// Track editing and running filters
void TMainForm::CorrectForDriftClick(TObject*) {}
void TMainForm::RemoveEndsClick(TObject*) {}
void TMainForm::RemoveDupicatesClick(TObject*) {}
void TMainForm::RemoveLandingsClick(TObject*) {}
void TMainForm::RemoveStaticSpotsClick(TObject*) {}
void TMainForm::ShiftOneTimeStepClick(TObject*) {}
void TMainForm::LeftRightTracksClick(TObject*) {}
void TMainForm::NormIntensityClick(TObject*) {}
void TMainForm::NormIntenThreshClick(TObject*) {}
void TMainForm::RunningMed3Click(TObject*) {}
void TMainForm::RunningAverage3Click(TObject*) {}
void TMainForm::RunningAverage5Click(TObject*) {}
void TMainForm::RunningAverage7Click(TObject*) {}
void TMainForm::RunningMed5Click(TObject*) {}
void TMainForm::CorrectBleachingClick(TObject*) {}

// Analyses whose work is not built yet: each leaves its graph as it is.
void TMainForm::DistanceToNeighbDist(SPOT*, TPxgraph*) {}
void TMainForm::CalcStepDist(SPOT*, TPxgraph*) {}
