// Pairs of tracks and binding: finding dual tracks, the actions on the pairs, the neighbour-distance
// distribution and the binding-time exports. Glue: the numbers come from stats/Duals.
#include "main.h"

#include "FileReplace.h"
#include "SysUtils.h"
#include "stats/Duals.h"
#include "stats/Histogram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

// ---------------------------------------------------------------------------------------------
// Pairs and binding

void TMainForm::FindDualTracksClick(TObject*) {
    if (!format2016 && !format2022) {
        ShowMessage("Old PXI format -> use Glidex64 or older");
        return;
    }
    const int pairs = glidex::FindDualTracks(spot, objNum, distLimit, minNumDataPoints);
    dualsDone = true;   // before the views are drawn: they read it
    CalcDist(spot);
    ShowMessage(IntToStr(pairs));
}

void TMainForm::LeaveDualsPartsOnlyClick(TObject*) {
    if (!dualsDone) {
        ShowMessage("Do 'Find Dual Tracks' first");
        return;
    }
    glidex::LeaveDualsPartsOnly(spot, objNum);
    CalcDist(spot);
}

void TMainForm::DynamicBindingClick(TObject*) {
    if (!dualsDone) {
        ShowMessage("Do \"Find Dual Tracks\" first");
        return;
    }
    glidex::DynamicBinding(spot, objNum);
    CalcDist(spot);
}

// Kept in the menu; it has no action.
void TMainForm::ShiftDownClick(TObject*) {}

// Only tables read from 2016-layout files are fitted together.
void TMainForm::MatchTracksClick(TObject*) {
    if (!format2016) {
        ShowMessage("Old File Format");
        return;
    }
    glidex::FitTracksTogether(spot, objNum);
    CalcDist(spot);
}

// ---------------------------------------------------------------------------------------------
// Distance to the nearest neighbour (mean positions, µm)

void TMainForm::DistanceToNeighbDist(SPOT* tracks, TPxgraph* graph) {
    const std::size_t n = glidex::kTableRecords;
    std::unique_ptr<float[]> mx(new (std::nothrow) float[n]), my(new (std::nothrow) float[n]),
        dist(new (std::nothrow) float[n]);
    if (!mx || !my || !dist) {
        RefuseView("Memory Allocation ERROR in DistanceToNeighbDist", true);
        return;
    }
    for (int r = 0; r < 5; ++r) std::fill(data[r], data[r] + kRowLen, 0.0f);
    const int tracksIn = std::min(objNum, glidex::kTableRecords);
    glidex::MeanPositions(tracks, tracksIn, mx.get(), my.get());
    const int count = glidex::NearestNeighbourDistances(tracks, tracksIn, mx.get(), my.get(), dist.get());
    const bool percent = ShowFreq->Checked;
    const double mean = Distribution(dist.get(), data[1], float(DlatBin), 0, kRowLen, count, percent);

    glidex::BinXValues(data[0], kRowLen, DlatBin);
    const int highest = glidex::LastBinAbove(data[1], kRowLen - 2, 0.0f, -1);   // highest occupied bin
    const float largest = glidex::HighestBin(data[1], highest);
    float xEnd = 0;   // X at the drawn end
    if (highest >= 0) {
        xEnd = BarsOrOutline(graph, highest + 1, DlatBin);
    } else {
        if (graph->graphAttr[1].grType != gtBar) graph->graphAttr[1].grType = gtLine;
        graph->lastXval = 0;
    }
    CopyRows(graph, 5);
    graph->firstXval = 0;
    graph->numOfGraphs = 1;
    if (AutoScaling->Checked) SetAxis(graph, 0, float(xEnd + DlatBin), 0, 1.2f * largest, 0, 1, 5);
    graph->axY0lab = percent ? "Frequency (%)" : "Number of objects";
    graph->axXlab = "Distance (µm)";
    graph->Note0 = "Aver. Distance=" + FloatToStr(Rounding(mean, 3)) + "µm";
}

// ---------------------------------------------------------------------------------------------
// Binding-time exports

namespace {

String ElevenFields(const glidex::BindingLine& l) {
    const String I = FloatToStr(l.intens);
    return FloatToStr(l.lead) + "\t" + I + "\t0.0\t" + I + "\t0\t0.0\t0.0\t10.0\t10.0\t" + FloatToStr(l.x0_um) + "\t" +
           FloatToStr(l.y0_um) + "\n";
}

String TraceLine(const glidex::Trace& cells) {
    String s;
    for (double c : cells) s += std::isnan(c) ? String(" \t") : FloatToStr(c) + "\t";
    return s + "\n";
}

}   // namespace

// Whether "Find Dual Tracks" has run; says so when not.
static bool DualsFound(bool dualsDone) {
    if (dualsDone) return true;
    ShowMessage("Click 'dual tracks' in 'Actions' first");
    return false;
}

// Asks for the file and writes the empty first line and the given lines; false (with "File Writing
// Error" when the file could not be written) unless the file is complete.
static bool WriteBindingFile(TSaveDialog* dlg, const std::vector<String>& lines) {
    dlg->Title = "Save Distributions as TXT";
    dlg->Filter = "Data as TXT (for Excel) |*.txt";
    dlg->DefaultExt = "txt";
    if (!dlg->Execute()) return false;
    px::FileReplacer out;
    bool ok = out.Open(dlg->FileName) == px::ReplaceStatus::Ok && out.Write("\n", 1);
    for (std::size_t k = 0; ok && k < lines.size(); ++k) ok = out.Write(lines[k].data(), lines[k].size());
    if (!ok || out.Commit() != px::ReplaceStatus::Ok) {
        ShowMessage("File Writing Error");
        return false;
    }
    return true;
}

void TMainForm::SaveTimeBeforeBindingClick(TObject*) {
    if (!DualsFound(dualsDone)) return;
    const glidex::BindingTable table = glidex::TimeBeforeBinding(spot, objNum, dTime);
    std::vector<String> lines;
    for (const glidex::BindingLine& l : table.lines) lines.push_back(ElevenFields(l));
    if (!WriteBindingFile(SaveDlg, lines)) return;
    glidex::ApplyFlags(spot, objNum, table);
    CalcDist(spot);
}

void TMainForm::SaveBoundTimeClick(TObject*) {
    if (!DualsFound(dualsDone)) return;
    const glidex::BindingTable table = glidex::BoundTime(spot, objNum);
    std::vector<String> lines;
    for (const glidex::BindingLine& l : table.lines) lines.push_back(ElevenFields(l));
    if (!WriteBindingFile(SaveDlg, lines)) return;
    glidex::ApplyFlags(spot, objNum, table);
    CalcDist(spot);
}

void TMainForm::SaveGreenBindingSpotsClick(TObject*) {
    if (!DualsFound(dualsDone)) return;
    std::vector<String> lines;
    for (const glidex::Trace& t : glidex::BindingTraces(spot, objNum)) lines.push_back(TraceLine(t));
    if (WriteBindingFile(SaveDlg, lines)) Beep();
}

void TMainForm::SaveGreenSplittingSpotsClick(TObject*) {
    if (!DualsFound(dualsDone)) return;
    std::vector<String> lines;
    for (const glidex::Trace& t : glidex::SplittingTraces(spot, objNum)) lines.push_back(TraceLine(t));
    if (WriteBindingFile(SaveDlg, lines)) Beep();
}
