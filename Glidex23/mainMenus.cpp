// The main window's menus, built from one table: member, parent, caption, handler, shortcut, marks.
#include "main.h"

namespace {

using M = TMainForm;
using Item = TMenuItem* M::*;
using Click = void (M::*)(TObject*);

// Bit flags, combined with |: kPopup puts a root row in the popup menu instead of the bar, kRadio
// makes the item a radio item, and kChecked starts it checked.
enum : unsigned { kPopup = 1, kRadio = 2, kChecked = 4 };

// One row per menu item. item and parent are pointers to TMainForm members, so the built item is
// stored in the window and children find their parent through the same member.
struct MenuRow {
    Item item;
    Item parent;          // nullptr: the menu bar, or the popup menu with kPopup
    const char* caption;
    Click click;          // nullptr for menus that only open
    const char* shortCut; // as the menus show it
    unsigned marks;
    // Read only for rows with kRadio: the Remember Graph rows carry group 1 or 2 without kRadio,
    // so they stay plain items.
    int group;            // radio group
};

// In menu order.
const MenuRow kMenus[] = {
    {&M::File, nullptr, "File", nullptr, "", 0, 0},
    {&M::OpenNewFile, &M::File, "Open New File(s)", &M::OpenNewFileClick, "Ctrl+O", 0, 0},
    {&M::AddDataFile, &M::File, "Add Data File(s)", &M::AddDataFileClick, "Ctrl+A", 0, 0},
    {&M::PrintZoom, &M::File, "Print Zoom=2", &M::PrintZoomClick, "", 0, 0},
    {&M::PrintGraphs, &M::File, "Print Graphs", &M::PrintGraphsClick, "Ctrl+P", 0, 0},
    {&M::SaveAsBMP, &M::File, "Save Graphs as BMP", &M::SaveAsBMPClick, "F2", 0, 0},
    {&M::SaveDistAsTXT, &M::File, "Save Graphs as (TXT)", &M::SaveDistAsTXTClick, "", 0, 0},
    {&M::SaveMSDdT, &M::File, "Save Individ MSD-dT (TXT)", &M::SaveMSDdTClick, "", 0, 0},
    {&M::SaveXYIntData, &M::File, "Save X+Y+Int data (TXT)", &M::SaveXYIntDataClick, "", 0, 0},
    {&M::SaveXYdata, &M::File, "Save X and Y data (TXT)", &M::SaveXYdataClick, "", 0, 0},
    {&M::SaveIntensityData, &M::File, "Save Intensity Data (TXT)", &M::SaveIntensityDataClick, "", 0, 0},
    {&M::SaveData, &M::File, "Save Data as PXI file", &M::SaveDataClick, "", 0, 0},
    {&M::OpenXYtxt, &M::File, "Open TXT file", &M::OpenXYtxtClick, "", 0, 0},
    {&M::LeftMenu, nullptr, "Left-D_lat", nullptr, "", 0, 0},
    {&M::L_ShowIntens, &M::LeftMenu, "Show Intens Distr", &M::L_ShowIntensClick, "", kRadio, 1},
    {&M::L_ShowDlat, &M::LeftMenu, "Show Dlat Distr", &M::L_ShowDlatClick, "", kRadio | kChecked, 1},
    {&M::L_ShowMSD, &M::LeftMenu, "Show MSD ver dT", &M::L_ShowMSDClick, "", kRadio, 1},
    {&M::L_ShowDlatLenDistr, &M::LeftMenu, "Show Dlat - Len Distr ", &M::L_ShowDlatLenDistrClick, "", kRadio, 1},
    {&M::L_ShowIntMobDistr, &M::LeftMenu, "Show Int-Mob Distr ", &M::L_ShowIntMobDistrClick, "", kRadio, 1},
    {&M::L_ShowIntVelDistr, &M::LeftMenu, "Show Int-Vel Distr", &M::L_ShowIntVelDistrClick, "", kRadio, 1},
    {&M::L_ShowAngleDistr, &M::LeftMenu, "Show Angle Distr", &M::L_ShowAngleDistrClick, "", kRadio, 1},
    {&M::L_ShowAbsTrackLenDistr, &M::LeftMenu, "Abs. Track Length Dirtr", &M::L_ShowAbsTrackLenDistrClick, "", kRadio, 1},
    {&M::L_ShowInstantVel, &M::LeftMenu, "Show Instant Vel. Distr.", &M::L_ShowInstantVelClick, "", kRadio, 1},
    {&M::L_ShowInstIntens, &M::LeftMenu, "Instant Intens. Distr.", &M::L_ShowInstIntensClick, "", kRadio, 1},
    {&M::L_MobilitySlopeDist, &M::LeftMenu, "Mobility Slope Distr.", &M::L_MobilitySlopeDistClick, "", kRadio, 1},
    {&M::RemeberLeftGraph, &M::LeftMenu, "Remember Graph", &M::RemeberLeftGraphClick, "", 0, 1},
    {&M::Right, nullptr, "Right-MSD-dT", nullptr, "", 0, 0},
    {&M::R_ShowIntens, &M::Right, "Show Intens", &M::R_ShowIntensClick, "", kRadio, 2},
    {&M::R_ShowDlat, &M::Right, "Show Dlat Distr.", &M::R_ShowDlatClick, "", kRadio, 2},
    {&M::R_ShowMSD, &M::Right, "Show MSD ver dT", &M::R_ShowMSDClick, "", kRadio | kChecked, 2},
    {&M::R_ShowRMSD, &M::Right, "Show Distance ver Time", &M::R_ShowRMSDClick, "", kRadio, 2},
    {&M::R_ShowVelDist, &M::Right, "Show Aver Velocity Dist", &M::R_ShowVelDistClick, "", kRadio, 2},
    {&M::R_ShowInstantVel, &M::Right, "Show Instant Vel. Distr.", &M::R_ShowInstantVelClick, "", kRadio, 2},
    {&M::R_Intensity_InstantVel, &M::Right, "Intensity ver Inst.Vel", &M::R_Intensity_InstantVelClick, "", kRadio, 2},
    {&M::R_ShowTimeCourse, &M::Right, "Show Intens ver Time", &M::R_ShowTimeCourseClick, "", kRadio, 2},
    {&M::R_ShowVelocityTime, &M::Right, "Show Vel. ver Time", &M::R_ShowVelocityTimeClick, "", kRadio, 2},
    {&M::R_ShowDlatVerTime, &M::Right, "Show Dlat versus Time", &M::R_ShowDlatVerTimeClick, "", kRadio, 2},
    {&M::R_DistanceToNeighbDistrib, &M::Right, "Distance to Neighb. Distr", &M::R_DistanceToNeighbDistribClick, "", kRadio, 2},
    {&M::R_ShowStepDistr, &M::Right, "Show Distance AutoCorr", &M::R_ShowStepDistrClick, "", kRadio, 2},
    {&M::RemeberRightGraph, &M::Right, "Remember Graph", &M::RemeberRightGraphClick, "", 0, 2},
    {&M::ShowFreq, nullptr, "ShowFreq", &M::ShowFreqClick, "", 0, 0},
    {&M::Settings, nullptr, "Settings(dT=30ms)", nullptr, "", 0, 0},
    {&M::DeltaTime, &M::Settings, "Time Interval=30ms", &M::DeltaTimeClick, "", 0, 0},
    {&M::IntStep, &M::Settings, "Intensity Bin=5", &M::IntStepClick, "", 0, 0},
    {&M::SetDlatBin, &M::Settings, "Dlat Bin=0.02 um2/s", &M::SetDlatBinClick, "", 0, 0},
    {&M::DistBinSet, &M::Settings, "Distance Bin=7.2nm", &M::DistBinSetClick, "", 0, 0},
    {&M::VelocityBinSet, &M::Settings, "Velocity Bin=0.1 um/s", &M::VelocityBinSetClick, "", 0, 0},
    {&M::SetVelocityStep, &M::Settings, "Velocity Step=3", &M::SetVelocityStepClick, "", 0, 0},
    {&M::TimeMinutes, &M::Settings, "Time in Minutes", &M::TimeMinutesClick, "", 0, 0},
    {&M::SetStestThresh, &M::Settings, "S-test Threshold=1.5", &M::SetStestThreshClick, "", 0, 0},
    {&M::AutoScaling, &M::Settings, "AutoScaling", &M::AutoScalingClick, "", kChecked, 0},
    {&M::Time0, &M::Settings, "All Trajectories at 0 time", &M::Time0Click, "", 0, 0},
    {&M::UseMSDslope, &M::Settings, "Use MSD slope for Dlat", &M::UseMSDslopeClick, "", 0, 0},
    {&M::SetMSDfittingLimit, &M::Settings, "Fit MSD up to 50 intervals", &M::SetMSDfittingLimitClick, "", 0, 0},
    {&M::SaveXYIntColumns, &M::Settings, "Save XYInt in Columns", &M::SaveXYIntColumnsClick, "", 0, 0},
    {&M::PutTimeInTXTfile, &M::Settings, "Put Time in TXT file", &M::PutTimeInTXTfileClick, "", 0, 0},
    {&M::VelocityLimit, &M::Settings, "Low Velocity Thresh=1um/s", &M::VelocityLimitClick, "", 0, 0},
    {&M::HighVelocityThresh, &M::Settings, "High Velocity Thresh=2um/s", &M::HighVelocityThreshClick, "", 0, 0},
    {&M::MinNumDataPointsSet, &M::Settings, "Min N of Data Points=10", &M::MinNumDataPointsSetClick, "", 0, 0},
    {&M::SetDistanceLimit, &M::Settings, "Critical Distance=0.2um", &M::SetDistanceLimitClick, "", 0, 0},
    {&M::UseTimeWindow, &M::Settings, "Use Time Window", &M::UseTimeWindowClick, "", 0, 0},
    {&M::StartFrame, &M::Settings, "Start Frame=0", &M::StartFrameClick, "", 0, 0},
    {&M::Action1, nullptr, "Action", nullptr, "", 0, 0},
    {&M::CorrectForDrift1, &M::Action1, "Correct For Drift", &M::CorrectForDriftClick, "", 0, 0},
    {&M::RemoveEnds1, &M::Action1, "Remove Ends", &M::RemoveEndsClick, "", 0, 0},
    {&M::RemoveDupicates1, &M::Action1, "Remove Dupicates", &M::RemoveDupicatesClick, "", 0, 0},
    {&M::RemoveLandings1, &M::Action1, "Remove Landings", &M::RemoveLandingsClick, "", 0, 0},
    {&M::RemoveStaticSpots1, &M::Action1, "Remove Static Spots", &M::RemoveStaticSpotsClick, "", 0, 0},
    {&M::FindDualTracks, &M::Action1, "Find Dual Tracks", &M::FindDualTracksClick, "", 0, 0},
    {&M::LeaveDualsPartsOnly, &M::Action1, "Leave Duals Parts Only", &M::LeaveDualsPartsOnlyClick, "", 0, 0},
    {&M::DynamicBinding, &M::Action1, "Dynamic Binding", &M::DynamicBindingClick, "", 0, 0},
    {&M::ShiftDown, &M::Action1, "Shift Down (Crit. Dist.)", &M::ShiftDownClick, "", 0, 0},
    {&M::ShiftOneTimeStep, &M::Action1, "Shift By one Frame", &M::ShiftOneTimeStepClick, "", 0, 0},
    {&M::LeftRightTracks, &M::Action1, "Rotate Tracks Left to Right", &M::LeftRightTracksClick, "", 0, 0},
    {&M::MatchTracks, &M::Action1, "Fit Tracks Together", &M::MatchTracksClick, "", 0, 0},
    {&M::NormIntensity, &M::Action1, "Norm Intensity (100%)", &M::NormIntensityClick, "", 0, 0},
    {&M::NormIntenThresh, &M::Action1, "Norm Intens by IntThresh", &M::NormIntenThreshClick, "", 0, 0},
    {&M::FILTER, nullptr, "FILTER", nullptr, "", 0, 0},
    {&M::IndependentPairs, &M::FILTER, "Independent  Pairs Only", &M::IndependentPairsClick, "", 0, 0},
    {&M::AbsoluteXspeed, &M::FILTER, "Use Absolute X speed", &M::AbsoluteXspeedClick, "", 0, 0},
    {&M::TwoStepsOnly, &M::FILTER, "Spots with Two Steps Only", &M::TwoStepsOnlyClick, "", 0, 0},
    {&M::StoppingSpots, &M::FILTER, "Stopping Spots Only", &M::StoppingSpotsClick, "", 0, 0},
    {&M::FastMovingSpots, &M::FILTER, "Fast Moving Spots Only", &M::FastMovingSpotsClick, "", 0, 0},
    {&M::SlowMovingSpots, &M::FILTER, "Slow Moving Spots only ", &M::SlowMovingSpotsClick, "", 0, 0},
    {&M::NonStopSpots, &M::FILTER, "Non-Stop Spots only", &M::NonStopSpotsClick, "", 0, 0},
    {&M::Filtering, nullptr, "RunFilter", nullptr, "", 0, 0},
    {&M::RunningMed3, &M::Filtering, "RunningMed(3)", &M::RunningMed3Click, "F3", 0, 0},
    {&M::RunningAverage3, &M::Filtering, "Running Aver(3)", &M::RunningAverage3Click, "", 0, 0},
    {&M::RunningAverage5, &M::Filtering, "RunningAver(5)", &M::RunningAverage5Click, "", 0, 0},
    {&M::RunningAverage7, &M::Filtering, "Running Aver(7)", &M::RunningAverage7Click, "F7", 0, 0},
    {&M::RunningMed5, &M::Filtering, "RunningMed(5)", &M::RunningMed5Click, "F5", 0, 0},
    {&M::LenSet, nullptr, "LenSet(All)", nullptr, "", 0, 0},
    {&M::ShowAll, &M::LenSet, "Select All", &M::ShowAllClick, "", kRadio | kChecked, 3},
    {&M::ShowShort, &M::LenSet, "Show Short", &M::ShowShortClick, "", kRadio, 3},
    {&M::ShowLong, &M::LenSet, "Show Long", &M::ShowLongClick, "", kRadio, 3},
    {&M::intThreshold, nullptr, "intThrsh(All)", nullptr, "", 0, 0},
    {&M::All_Int, &M::intThreshold, "All_Int", &M::All_IntClick, "", kRadio | kChecked, 4},
    {&M::WeakInt, &M::intThreshold, "Weak_Int", &M::WeakIntClick, "", kRadio, 4},
    {&M::BrightInt, &M::intThreshold, "Bright_Int", &M::BrightIntClick, "", kRadio, 4},
    {&M::SetIntThresh, &M::intThreshold, "Set Intensity Threshold", &M::SetIntThreshClick, "", 0, 4},
    {&M::DlatSetting, nullptr, "DlatSet(All)", nullptr, "", 0, 0},
    {&M::SelectAllDlat, &M::DlatSetting, "Select All", &M::SelectAllDlatClick, "", kRadio | kChecked, 5},
    {&M::SelectLowDlat, &M::DlatSetting, "Select Slow", &M::SelectLowDlatClick, "", kRadio, 5},
    {&M::SelectHighDlat, &M::DlatSetting, "Select Fast", &M::SelectHighDlatClick, "", kRadio, 5},
    {&M::SetDlatThresh, &M::DlatSetting, "Set Dlat Thresh", &M::SetDlatThreshClick, "", 0, 5},
    {&M::VelSet, nullptr, "VelSet(All)", nullptr, "", 0, 0},
    {&M::AllVelocities, &M::VelSet, "Select All", &M::AllVelocitiesClick, "", kRadio | kChecked, 6},
    {&M::LowVelocities, &M::VelSet, "Slow Moving", &M::LowVelocitiesClick, "", kRadio, 6},
    {&M::HighVelocities, &M::VelSet, "Fast Moving", &M::HighVelocitiesClick, "", kRadio, 6},
    {&M::SetVelThresh, &M::VelSet, "Set Vel Thresh", &M::SetVelThreshClick, "", 0, 6},
    {&M::SetGraph, nullptr, "SetGraph", &M::SetGraphClick, "", kPopup, 0},
    {&M::DecrDlatLim, nullptr, "Decr Dlat Lim", &M::DecrDlatLimClick, "Ctrl+D", kPopup, 0},
    {&M::IncrDlatLim, nullptr, "Incr Dlat Lim", &M::IncrDlatLimClick, "Ctrl+I", kPopup, 0},
    {&M::SaveDlatVersInt, nullptr, "SaveDlat Vers Int", &M::SaveDlatVersIntClick, "", kPopup, 0},
    {&M::SaveDlatVerLen, nullptr, "SaveDlatVerLength", &M::SaveDlatVerLenClick, "", kPopup, 0},
    {&M::NextSpot, nullptr, "Next Object", &M::NextSpotClick, "PgUp", kPopup, 0},
    {&M::PrevSpot, nullptr, "Prev. Object", &M::PrevSpotClick, "PgDn", kPopup, 0},
    {&M::ShowFusedTracks, nullptr, "Show Fused Tracks ", &M::ShowFusedTracksClick, "", kPopup, 0},
    {&M::SaveStopTimes, nullptr, "Save StopTimes", &M::SaveStopTimesClick, "", kPopup, 0},
    {&M::SaveDlatInstVelData, nullptr, "Save Dlat - InstVel Data", &M::SaveDlatInstVelDataClick, "", kPopup, 0},
    {&M::SaveTimeBeforeBinding, nullptr, "Save Time Before Binding", &M::SaveTimeBeforeBindingClick, "", kPopup, 0},
    {&M::SaveBoundTime, nullptr, "Save Bound Time", &M::SaveBoundTimeClick, "", kPopup, 0},
    {&M::SaveGreenBindingSpots, nullptr, "Save Green Binding Spots", &M::SaveGreenBindingSpotsClick, "", kPopup, 0},
    {&M::SaveGreenSplittingSpots, nullptr, "Save Green Splitting Spots", &M::SaveGreenSplittingSpotsClick, "", kPopup, 0},
    {&M::MGaussFit, nullptr, "M-GaussFit", &M::MGaussFitClick, "", kPopup, 0},
    {&M::CorrectBleaching, nullptr, "Correct Bleaching", &M::CorrectBleachingClick, "", kPopup, 0},
};

}  // namespace

// Rows are built in table order, and a row's parent is read from its member at that moment, so a
// parent row must come before all of its children or the member it names is not yet filled.
void TMainForm::BuildMenus() {
    // Both menus are owned by the window.
    MainMenu = new TMainMenu(this);
    PopupMenu = new TPopupMenu(this);
    for (const MenuRow& r : kMenus) {
        // An explicit parent wins; a root row goes to the popup menu when it has kPopup, otherwise
        // to the menu bar. The SetGraph row, for example, lands in the popup menu.
        TMenuItem* parent = r.parent ? this->*r.parent : (r.marks & kPopup) ? PopupMenu->Items : MainMenu->Items;
        // onClick stays empty when the row has no handler, so headings such as File only open
        // their submenu.
        TNotifyEvent onClick;
        // Handler binds the member function to this window.
        if (r.click) onClick = Handler(this, r.click);
        // The shortcut text is converted here; rows with an empty text get no shortcut key of
        // their own.
        TMenuItem* item = parent->AddItem(r.caption, onClick, TextToShortCut(r.shortCut));
        // Group and radio style are set only with kRadio, so items of one group exclude each
        // other, as with the Left and Right view choices.
        if (r.marks & kRadio) {
            item->GroupIndex = r.group;
            item->RadioItem = true;
        }
        // Only the starting state: L_ShowDlat, R_ShowMSD, AutoScaling and the 'Select All' style
        // rows start checked.
        if (r.marks & kChecked) item->Checked = true;
        // The member is filled so that later rows naming it as parent, and code such as
        // CorrectBleachingClick reading R_ShowTimeCourse->Checked, reach this item.
        this->*r.item = item;
    }
    // Assigning the bar to Menu shows it on the window once all items exist.
    Menu = MainMenu;
}
