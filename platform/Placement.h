// Where a tool window goes when it is shown (no toolkit here). Rectangles are screen pixels, right and
// bottom exclusive, and are outer rectangles: a window with its title bar and frame.
#pragma once

#include <vector>

#include "Types.h"

namespace px {

struct PlacementAreas {
    TRect work;                     // where windows may go: the screen's work area
    std::vector<TRect> titles;      // title bars: none hidden (too little left to grab) where a place allows
    std::vector<TRect> keepClear;   // covered only when nothing else is possible: title and menu bars
    std::vector<TRect> avoid;       // covered only when nothing clear is free: other windows, bars
    std::vector<TRect> windows;     // the other windows: any of them may come to lie over the window's
                                    // own bars, which counts as covering bars
};

// Pixels of a title bar that must stay uncovered, side by side, for the user to grab it.
constexpr int kTitleGrip = 40;

// Top-left corner of the outer rectangle of a w x h window whose own title and menu bars take its top
// `head` pixels. The candidates lie along the edges of the work area and of every rectangle given, and
// beside the grip of every title bar, within the work area (a window larger than it keeps its left and
// top edge there); the one chosen hides the fewest title bars (`titles`), then has the least of bars
// and windows over each other (`keepClear` under it, `windows` over its head), then covers the least of
// `avoid`, then lies nearest the work area's bottom-right corner, the right edge first.
TPoint PlaceWindow(int w, int h, const PlacementAreas& areas, int head = 0);

// Whether a window at `r` hides the title bar `title`: it covers the bar's whole height and leaves less
// than kTitleGrip of it (or of its part within `work`, when that is narrower) uncovered on either side.
bool HidesTitle(const TRect& r, const TRect& title, const TRect& work);

}   // namespace px
