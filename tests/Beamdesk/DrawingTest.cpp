// Pictures of components, grid and rays in the off-screen bitmap; status-bar descriptions.
#include "Drawing.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace optics;
using beamtest::Comp;

namespace {

constexpr TColor kGrey = RGB(200, 200, 200);

struct Picture {
    TBitmap bmp;
    ViewState view;
    Picture(int w, int h, double zoom = 1, int xscr = 0, int yscr = 0) : bmp(w, h, pf24bit) {
        view.zoom = zoom;
        view.Xscr = xscr;
        view.Yscr = yscr;
    }
    void Paint(const std::vector<OPTICAL_COMPONENT>& t, GridChecks g = {false, false, false}, int selected = -1) {
        PaintTable(&bmp, view, g, t.data(), int(t.size()), selected);
    }
    TColor At(double xMm, double yMm) { return bmp.Canvas->Pixels[view.PxX(xMm)][view.PxY(yMm)]; }
    // Some pixel of the box (mm) has the colour.
    bool Any(TColor c, double x1, double y1, double x2, double y2) {
        for (int x = view.PxX(x1); x <= view.PxX(x2); ++x)
            for (int y = view.PxY(y1); y <= view.PxY(y2); ++y)
                if (bmp.Canvas->Pixels[x][y] == c) return true;
        return false;
    }
};

TEST(Drawing, EmptyTableShowsWhiteAreaAndGrid) {
    Picture p(400, 300);
    p.Paint({});
    EXPECT_EQ(p.At(150, 150), clWhite);
    EXPECT_EQ(p.At(399, 299), clWhite);
    p.Paint({}, GridChecks{true, false, false});
    EXPECT_EQ(p.At(200, 250), kGrey);   // vertical 100 mm line
    EXPECT_EQ(p.At(250, 200), kGrey);   // horizontal one
    EXPECT_EQ(p.At(150, 150), clWhite);
    EXPECT_EQ(p.At(250, 250), clWhite);
}

TEST(Drawing, RaysInTheirColours) {
    OPTICAL_COMPONENT blue = Comp(otLaser, 50, 100, 180, 0), green = Comp(otLaser, 50, 200, 180, 0);
    blue.beam_num = green.beam_num = 1;
    blue.wavelength = 488;
    green.wavelength = 532;
    Picture p(400, 300);
    p.Paint({blue, green, Comp(otBlackBar, 300, 200, 90, 40)});
    EXPECT_EQ(p.At(250, 100), RGB(0, 0, 255));
    EXPECT_EQ(p.At(250, 200), RGB(0, 210, 0));
    EXPECT_EQ(p.At(350, 100), RGB(0, 0, 255));   // passes the bar's height
    EXPECT_EQ(p.At(350, 200), clWhite);          // stopped by the bar
}

TEST(Drawing, BlackBarAndCentreSquares) {
    // Lasers without rays: nothing is drawn at their centres but the centre square.
    OPTICAL_COMPONENT before = Comp(otLaser, 300, 250, 0, 1), after = Comp(otLaser, 500, 250, 0, 1);
    before.beam_num = after.beam_num = 0;
    OPTICAL_COMPONENT bar = Comp(otBlackBar, 400, 150, 0, 50);
    bar.apert = 10;
    Picture p(800, 400, 2, 400, 200);
    p.Paint({before, bar, after}, GridChecks{true, false, false});
    EXPECT_EQ(p.At(400, 150), clBlack);
    EXPECT_EQ(p.At(380, 153), clBlack);
    EXPECT_EQ(p.At(380, 157), clWhite);
    EXPECT_EQ(p.At(300, 250), clWhite);   // filled square over the grid line
    EXPECT_EQ(p.At(500, 250), kGrey);     // hollow square shows the grid line
    // Turned bar: a filled polygon of the same size.
    bar.angle = 30;
    p.Paint({bar});
    EXPECT_EQ(p.At(400 + 20 * COS(30), 150 + 20 * SIN(30)), clBlack);
    EXPECT_EQ(p.At(424, 150), clWhite);
}

TEST(Drawing, MirrorHatchingAndSelectionMarks) {
    Picture p(800, 400, 4, 600, 300);
    OPTICAL_COMPONENT m = Comp(otMirror, 200, 100, 0, 25);
    p.Paint({m}, {false, false, false}, 0);
    EXPECT_EQ(p.At(195, 100), clBlack);   // mirror line
    EXPECT_EQ(p.At(203, 102), clBlack);   // hatch line at offset 3
    EXPECT_EQ(p.At(201.5, 102), clWhite);
    EXPECT_EQ(p.At(203, 98), clWhite);   // no hatching on the reflecting side
    const TColor red = RGB(255, 0, 0);
    EXPECT_TRUE(p.Any(red, 199, 82.5, 201, 85.5));         // upper middle mark
    EXPECT_TRUE(p.Any(red, 214.5, 114.5, 217.5, 117.5));   // lower right mark
    EXPECT_FALSE(p.Any(red, 205, 90, 212, 110));
    EXPECT_FALSE(p.Any(red, 189, 82.5, 191, 85.5));
}

TEST(Drawing, LensOutlines) {
    Picture p(800, 400, 4, 600, 200);
    OPTICAL_COMPONENT lens = Comp(otLens, 200, 100, 90, 25);
    lens.focus = 50;
    p.Paint({lens});
    EXPECT_TRUE(p.Any(clBlack, 201.75, 100, 202, 100));   // flat back 2 mm towards +x
    EXPECT_FALSE(p.Any(clBlack, 202.5, 90, 220, 110));
    EXPECT_EQ(p.At(201, 112), clBlack);   // lower end of the back, 12 mm from the centre
    EXPECT_EQ(p.At(201, 113), clWhite);
    EXPECT_EQ(p.At(201, 87.75), clWhite);
    EXPECT_TRUE(p.Any(clBlack, 197, 100, 199.75, 100));   // the face bulges towards -x
    EXPECT_FALSE(p.Any(clBlack, 190, 90, 196.5, 110));
    // |focus| < diam/2 (only from a file): drawn without its face, and the picture goes on.
    lens.focus = 5;
    OPTICAL_COMPONENT ray = Comp(otLaser, 160, 90, 180, 0);
    ray.beam_num = 1;
    p.Paint({lens, ray});
    EXPECT_EQ(p.At(200, 95), clBlack);
    EXPECT_EQ(p.At(180, 90), RGB(0, 210, 0));
}

// Components with huge, infinite and NaN fields (only from a file) draw what they can and stop
// nothing: the white area, the grid and a sound laser and bar listed after them are all there.
TEST(Drawing, HugeAndInvalidNumbersArePainted) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    std::vector<OPTICAL_COMPONENT> t;
    for (double type = 0; type < 7; ++type) {
        t.push_back(Comp(type, nan, 1e300, inf, 1e300));
        t.push_back(Comp(type, 100, 100, 45, nan));
        t.back().focus = inf;
        t.back().apert = -1e300;
        t.back().beam_num = 100000;
    }
    OPTICAL_COMPONENT laser = Comp(otLaser, 20, 180, 180, 0);
    laser.beam_num = 1;
    laser.wavelength = 532;
    t.push_back(laser);
    t.push_back(Comp(otBlackBar, 260, 160, 90, 30));
    Picture p(300, 200);
    p.Paint(t, GridChecks{}, 3);
    EXPECT_EQ(p.At(150, 180), RGB(0, 210, 0));         // the sound laser's ray
    EXPECT_TRUE(p.Any(clBlack, 255, 150, 265, 170));   // the bar
    EXPECT_EQ(p.At(200, 30), kGrey);                   // the 100 mm grid
    EXPECT_EQ(p.At(255, 20), clWhite);
}

TEST(Drawing, Descriptions) {
    OPTICAL_COMPONENT lens = Comp(otLens, 150.7, 200, 90, 25);
    lens.focus = 50;
    EXPECT_EQ(DescribeComponent(lens).value(), "Lens, Xpos=150, Ypos=200, Diam=25, Angle=90, focus=50");
    OPTICAL_COMPONENT laser = Comp(otLaser, 100, 100, 0, 1);
    laser.wavelength = 488;
    EXPECT_EQ(DescribeComponent(laser).value(),
              "Laser, Xpos=100, Ypos=100, Diam=1, Angle=0, Wavelength=488, Num of Rays=2");
    EXPECT_EQ(DescribeComponent(Comp(otMirror, 1, 2, 45, 12.5)).value(),
              "Solid Mirror, Xpos=1, Ypos=2, Diam=12.5, Angle=45 ");
    OPTICAL_COMPONENT d = Comp(otDichroic, 1, 2, 45, 25);
    d.wavelength = 500;
    EXPECT_EQ(DescribeComponent(d).value(), "Diachroic Mirror, Xpos=1, Ypos=2, Diam=25, Angle=45, Wavelength=500");
    OPTICAL_COMPONENT iris = Comp(otIris, 1, 2, 90, 25), bar = Comp(otBlackBar, 1, 2, 90, 50);
    iris.apert = 10;
    bar.apert = 0.0001;
    EXPECT_EQ(DescribeComponent(iris).value(), "Diaphragm, Xpos=1, Ypos=2, Diam=25, Angle=90, Aperture=10");
    EXPECT_EQ(DescribeComponent(bar).value(), "Black Bar, Xpos=1, Ypos=2, Diam=50, Angle=90, Thickness=0.0001");
    EXPECT_FALSE(DescribeComponent(Comp(7, 1, 2, 0, 1)).has_value());
}

}   // namespace
