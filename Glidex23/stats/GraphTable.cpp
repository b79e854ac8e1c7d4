/*
 * Writes a graph matrix as text: one line per data index in the clamped range, with the X row's
 * value and then each valid curve row's value, separated by tabs.
 */
#include "stats/GraphTable.h"

#include <algorithm>

namespace glidex {

void WriteGraphColumns(TextTable& out, const GraphColumns& g) {
    std::vector<const float*> curves;
    for (int c : g.curves)
        if (c > 0 && c < g.rows) curves.push_back(g.data + std::size_t(c) * std::size_t(g.rowLen));
    const int first = std::max(g.firstIndex, 0);
    const int end = std::min(g.endIndex, g.rowLen);
    for (int r = first; r < end; ++r) {
        out.Rounded(g.data[r], 5);
        for (const float* row : curves) {
            out.Tab();
            out.Rounded(row[r], 5);
        }
        out.Line();
    }
}

}   // namespace glidex
