// Track selection and the analyses of the two graphs.
#include "main.h"

// The hub: selection and both analyses. Stand-in until the selection is built.
void TMainForm::CalcDist(SPOT*) {}

// Analyses of the two graphs
void TMainForm::L_ShowIntensClick(TObject*) {}
void TMainForm::L_ShowDlatClick(TObject*) {}
void TMainForm::L_ShowMSDClick(TObject*) {}
void TMainForm::L_ShowDlatLenDistrClick(TObject*) {}
void TMainForm::L_ShowIntMobDistrClick(TObject*) {}
void TMainForm::L_ShowIntVelDistrClick(TObject*) {}
void TMainForm::L_ShowAngleDistrClick(TObject*) {}
void TMainForm::L_ShowAbsTrackLenDistrClick(TObject*) {}
void TMainForm::L_ShowInstantVelClick(TObject*) {}
void TMainForm::L_ShowInstIntensClick(TObject*) {}
void TMainForm::L_MobilitySlopeDistClick(TObject*) {}
void TMainForm::R_ShowIntensClick(TObject*) {}
void TMainForm::R_ShowDlatClick(TObject*) {}
void TMainForm::R_ShowMSDClick(TObject*) {}
void TMainForm::R_ShowRMSDClick(TObject*) {}
void TMainForm::R_ShowVelDistClick(TObject*) {}
void TMainForm::R_ShowInstantVelClick(TObject*) {}
void TMainForm::R_Intensity_InstantVelClick(TObject*) {}
void TMainForm::R_ShowTimeCourseClick(TObject*) {}
void TMainForm::R_ShowVelocityTimeClick(TObject*) {}
void TMainForm::R_ShowDlatVerTimeClick(TObject*) {}
void TMainForm::R_DistanceToNeighbDistribClick(TObject*) {}
void TMainForm::R_ShowStepDistrClick(TObject*) {}
void TMainForm::AutoScalingClick(TObject*) {}

// Track filters
void TMainForm::AbsoluteXspeedClick(TObject*) {}
void TMainForm::TwoStepsOnlyClick(TObject*) {}
void TMainForm::StoppingSpotsClick(TObject*) {}
void TMainForm::FastMovingSpotsClick(TObject*) {}
void TMainForm::SlowMovingSpotsClick(TObject*) {}
void TMainForm::NonStopSpotsClick(TObject*) {}
void TMainForm::ShowAllClick(TObject*) {}
void TMainForm::ShowShortClick(TObject*) {}
void TMainForm::ShowLongClick(TObject*) {}
void TMainForm::All_IntClick(TObject*) {}
void TMainForm::WeakIntClick(TObject*) {}
void TMainForm::BrightIntClick(TObject*) {}
void TMainForm::SelectAllDlatClick(TObject*) {}
void TMainForm::SelectLowDlatClick(TObject*) {}
void TMainForm::SelectHighDlatClick(TObject*) {}
void TMainForm::AllVelocitiesClick(TObject*) {}
void TMainForm::LowVelocitiesClick(TObject*) {}
void TMainForm::HighVelocitiesClick(TObject*) {}
