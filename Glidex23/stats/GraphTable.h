// A graph's data as a text table: one line per data index, the X value and the chosen curves, each
// rounded to 5 decimals.
#pragma once

#include "stats/TextTable.h"

#include <vector>

namespace glidex {

struct GraphColumns {
    const float* data = nullptr;   // row-major matrix: row 0 X, row g curve g
    int rowLen = 0;                // floats per row
    int rows = 0;                  // rows of the matrix
    int firstIndex = 0;            // first data index written
    int endIndex = 0;              // data index the table stops before (the graph's lastXval)
    std::vector<int> curves;       // curve rows written after X, in order
};

// Lines for the indices firstIndex .. endIndex-1 (kept inside the row length): X, then a tab and the
// value of each curve (curves outside the matrix are left out), then a line feed.
void WriteGraphColumns(TextTable& out, const GraphColumns& g);

}   // namespace glidex
