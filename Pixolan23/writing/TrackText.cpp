/*
 * Writes both distribution graphs as text: a heading, then one tab-separated position and count
 * line per bin, the left graph in tenths and the right in thousandths.
 */
#include "writing/TrackText.h"

namespace pxwrite {

void DistributionsText(const float* leftX, const float* leftY, int leftBins, const float* rightX, const float* rightY,
                       int rightBins, TextOut& out) {
    auto left = [&](float v) {
        // Cut toward zero in tenths: 12.37 gives 123.7, so 123 units, written 12.3.
        const double units = std::trunc(double(v * 10.0f));   // product in single precision
        out.NumUnits(units * 0.1, units, 1);
    };
    auto right = [&](float v) {
        // Thousandths cut toward zero in double precision: 0.0257 gives 25 units, written 0.025.
        const double units = std::trunc(double(v) * 1000.0001);
        out.NumUnits(units * 0.001, units, 3);
    };
    out.Text("Intensity_Distribution");
    out.Line();
    for (int i = 0; i < leftBins; ++i) {
        left(leftX[i]);
        out.Tab();
        left(leftY[i]);
        out.Line();
    }
    out.Line();
    out.Text("Distance/Dlat/velocity_Distributoin");
    out.Line();
    for (int i = 0; i < rightBins; ++i) {
        right(rightX[i]);
        out.Tab();
        right(rightY[i]);
        out.Line();
    }
}

}   // namespace pxwrite
