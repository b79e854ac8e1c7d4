#include "writing/TrackText.h"

#include "PxgraphClass.h"

namespace pxwrite {

double RoundDecimals(double v, int d) { return TPxgraph::Rounding(v, d); }

void DistributionsText(const float* leftX, const float* leftY, int leftBins, const float* rightX,
                       const float* rightY, int rightBins, TextOut& out) {
    auto left = [](float v) { return std::trunc(double(v * 10.0f)) * 0.1; };   // product in single precision
    auto right = [](float v) { return std::trunc(double(v) * 1000.0001) * 0.001; };
    out.Text("Intensity_Distribution");
    out.Line();
    for (int i = 0; i < leftBins; ++i) {
        out.Num(left(leftX[i]));
        out.Tab();
        out.Num(left(leftY[i]));
        out.Line();
    }
    out.Line();
    out.Text("Distance/Dlat/velocity_Distributoin");
    out.Line();
    for (int i = 0; i < rightBins; ++i) {
        out.Num(right(rightX[i]));
        out.Tab();
        out.Num(right(rightY[i]));
        out.Line();
    }
}

}  // namespace pxwrite
