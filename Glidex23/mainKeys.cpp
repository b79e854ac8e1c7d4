// Main window: threshold keys, the mouse position and browsing the tracks in the track window.
#include "Graph.h"
#include "main.h"

#include <algorithm>

// Each key nudges one selection threshold and re-runs the selection; a refused change runs nothing.
void TMainForm::FormKeyDown(TObject*, WORD& Key, TShiftState) {
    switch (Key) {
    case VK_LEFT: intThresh -= 1; break;
    case VK_RIGHT: intThresh += 1; break;
    case VK_DOWN:
        if (pointThresh <= 0) return;
        pointThresh -= 1;
        break;
    case VK_UP: pointThresh += 1; break;
    case 'L':
        if (velThresh <= 0) return;
        velThresh -= 0.05;
        break;
    case 'H': velThresh += 0.05; break;
    default: return;
    }
    CalcDist(spot);
}

void TMainForm::IncrDlatLimClick(TObject*) {
    DlatSet += 0.01;
    CalcDist(spot);
}

void TMainForm::DecrDlatLimClick(TObject*) {
    if (DlatSet <= 0.01) return;
    DlatSet -= 0.01;
    CalcDist(spot);
}

namespace {
// Clears the track window's selection and shows track i there when it is selected.
void ShowIfSelected(TMainForm& m, int i) {
    GraphForm->firstSelected = GraphForm->lastSelected = 0;
    if (!m.spot[i].selected) return;
    GraphForm->Show();
    GraphForm->ShowTrack(m.spot[i]);
}
}   // namespace

// Forward to the next selected track; the search stops on the last track, selected or not.
void TMainForm::NextSpotClick(TObject*) {
    if (!spot || objNum <= 0) return;   // no track to look at
    curSpot = std::clamp(curSpot, 0, objNum - 1);
    if (curSpot < objNum - 1) ++curSpot;
    while (curSpot < objNum - 1 && !spot[curSpot].selected) ++curSpot;
    ShowIfSelected(*this, curSpot);
}

// Back to the previous selected track; the search stops at track 1 (track 0 only by the first step).
void TMainForm::PrevSpotClick(TObject*) {
    if (!spot || objNum <= 0) return;
    curSpot = std::clamp(curSpot, 0, objNum - 1);
    if (curSpot > 0) --curSpot;
    while (curSpot > 1 && !spot[curSpot].selected) --curSpot;
    ShowIfSelected(*this, curSpot);
}

void TMainForm::ShowFusedTracksClick(TObject*) {
    GraphForm->ShowFusedTracks();
    GraphForm->Show();
}
