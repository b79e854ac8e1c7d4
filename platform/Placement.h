// Where a tool window goes when it is first shown (no toolkit here). Rectangles are screen pixels,
// right and bottom exclusive, and are outer rectangles: a window with its title bar and frame.
#pragma once

#include <vector>

#include "Types.h"

namespace px {

struct PlacementAreas {
    TRect work;                      // where windows may go: the screen's work area
    std::vector<TRect> keepClear;    // covered only when nothing else is possible: title and menu bars
    std::vector<TRect> avoid;        // covered only when nothing clear is free: other windows, bars
};

// Top-left corner of the outer rectangle of a w x h window. The candidates lie along the edges of the
// work area and of every rectangle given, within the work area (a window larger than it keeps its
// left and top edge there); the one chosen covers the least of `keepClear`, then the least of
// `avoid`, then lies nearest the work area's bottom-right corner, the right edge first.
TPoint PlaceWindow(int w, int h, const PlacementAreas& areas);

}  // namespace px
