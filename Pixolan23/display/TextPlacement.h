// Places of texts drawn over a picture so that two of them do not overwrite each other, and a path
// shortened to the width it has. Boxes are bitmap pixels, right and bottom exclusive.
#pragma once

#include <functional>
#include <vector>

#include "Types.h"

namespace pxdisp {

// `box` moved straight down to just below every box of `taken` it overlaps, until it overlaps none.
TRect BelowTaken(TRect box, const std::vector<TRect>& taken);

// Where a text of box `box` goes: its own place when it overlaps nothing of `taken`; else on the same
// line, `gap` pixels right of what it overlaps, when it then overlaps nothing and ends within `right`;
// else below (BelowTaken).
TRect PlaceText(const TRect& box, const std::vector<TRect>& taken, int right, int gap = 4);

// The longest end of `path` that fits `width` pixels: the whole path, else "…" and the path from one
// of its folders on, else "…" and the end of the file name; empty when not even "…" fits.
// `measure` gives a text's width in pixels.
String PathEnd(const String& path, int width, const std::function<int(const String&)>& measure);

}   // namespace pxdisp
