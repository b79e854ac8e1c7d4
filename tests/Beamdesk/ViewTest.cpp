// Zoom steps, drawing-area layout, grid plans, 5 mm snapping and table-size checks.
#include "optics/View.h"

#include <gtest/gtest.h>

#include <vector>

using namespace optics;

namespace {

// Zoom in doubles up to a cap of 8 and zoom out halves down to a floor of 0.25; at either end, a
// further step returns the same value.
TEST(View, ZoomSequence) {
    std::vector<double> in;
    double z = 1;
    for (int i = 0; i < 5; ++i) in.push_back(z = ZoomInStep(z));
    EXPECT_EQ(in, (std::vector<double>{2, 4, 8, 8, 8}));
    std::vector<double> out;
    for (int i = 0; i < 7; ++i) out.push_back(z = ZoomOutStep(z));
    EXPECT_EQ(out, (std::vector<double>{4, 2, 1, 0.5, 0.25, 0.25, 0.25}));
    EXPECT_EQ(ZoomInStep(0.25), 0.5);
    EXPECT_EQ(ZoomInStep(0.5), 1);
}

TEST(View, PixelConversion) {
    ViewState v;
    EXPECT_EQ(v.PxX(-0.5), 0);   // truncation toward zero
    v.zoom = 2;
    v.Xscr = 30;
    v.Yscr = 7;
    // Offsets are pixels applied after scaling: 100.6 × 2 = 201.2, less Xscr 30, is 171.2, which
    // truncates to 171; likewise PxY(10) = 20 − 7 = 13.
    EXPECT_EQ(v.PxX(100.6), 171);
    EXPECT_EQ(v.PxY(10), 13);
    // The reverse adds the offset and then divides: (171 + 30) / 2 = 100.5, which comes back as
    // the whole millimetre 100.
    EXPECT_EQ(v.MmX(171), 100);
    EXPECT_EQ(v.MmY(13), 10);
    EXPECT_EQ(v.PxX(1e300), kPixelLimit);
}

TEST(View, AreaLayoutOfTheStartWindow) {
    // The picture gets the room left over: 717 = 737 − 20 and 333 = 372 − 19 − 20. A 1000 × 500
    // table is larger than that, so both bars show.
    AreaLayout l = LayoutArea(1000, 500, 1, 737, 372, 19);
    EXPECT_EQ(l.windX, 717);
    EXPECT_EQ(l.windY, 333);
    EXPECT_TRUE(l.horz.visible);
    EXPECT_TRUE(l.vert.visible);
    EXPECT_EQ(l.horz.max, 1000);
    EXPECT_EQ(l.vert.max, 500);
    EXPECT_GE(l.horz.pageSize, 716);
    EXPECT_LE(l.horz.pageSize, 717);
    EXPECT_GE(l.vert.pageSize, 332);
    EXPECT_LE(l.vert.pageSize, 333);

    // At zoom 0.25 the table is only 250 × 125 pixels, so the area shrinks to the table and the
    // bars hide.
    l = LayoutArea(1000, 500, 0.25, 737, 372, 19);
    EXPECT_EQ(l.windX, 250);
    EXPECT_EQ(l.windY, 125);
    EXPECT_FALSE(l.horz.visible);
    EXPECT_FALSE(l.vert.visible);
}

TEST(View, AreaLayoutEdgeCases) {
    // Tiny window: the picture never gets smaller than 1 x 1.
    AreaLayout l = LayoutArea(1000, 500, 1, 5, 10, 19);
    EXPECT_EQ(l.windX, 1);
    EXPECT_EQ(l.windY, 1);
    EXPECT_TRUE(l.horz.visible);
    // A small room gives a page of at least 10.
    l = LayoutArea(1000, 500, 1, 25, 372, 19);
    EXPECT_EQ(l.windX, 5);
    EXPECT_EQ(l.horz.pageSize, 10);
}

TEST(View, GridPlan) {
    ViewState v;
    // At zoom 1 with no scroll, lines every 25 mm run from 0 to 700, the last multiple inside 717,
    // and every one is labelled.
    GridPlan g = PlanGrid(25, 717, 333, v);
    ASSERT_EQ(g.xs.size(), 29u);   // 0 .. 700
    EXPECT_EQ(g.xs.back().mm, 700);
    EXPECT_EQ(g.ys.back().mm, 325);
    for (const GridLine& l : g.xs) EXPECT_TRUE(l.labelled);
    EXPECT_DOUBLE_EQ(g.yEndMm, 333);   // lines reach the bottom edge

    v.zoom = 0.5;
    v.Xscr = 100;
    // An Xscr of 100 pixels at zoom 0.5 is 200 mm, and 250 pixels more reach 700 mm. At this zoom
    // only multiples of 100 carry labels.
    g = PlanGrid(25, 250, 125, v);
    EXPECT_DOUBLE_EQ(g.xEndMm, 700);
    EXPECT_EQ(g.xs.back().mm, 675);
    for (const GridLine& l : g.xs) EXPECT_EQ(l.labelled, l.mm % 100 == 0) << l.mm;
}

TEST(View, SnapToFiveMillimetres) {
    // Snapping truncates toward zero, so −7 goes up to −5.
    EXPECT_EQ(SnapTo5(123), 120);
    EXPECT_EQ(SnapTo5(87), 85);
    EXPECT_EQ(SnapTo5(-7), -5);
    EXPECT_EQ(AlignTo5(123.9), 120);
    EXPECT_EQ(AlignTo5(47.2), 45);
}

TEST(View, TableSizeChecks) {
    // An X size of 800 cuts off slot 1 at X 900, while 900 puts it on the edge and counts as
    // inside.
    OPTICAL_COMPONENT opt[2] = {DefaultSlot(0), DefaultSlot(1)};
    opt[1].Xpos = 900;
    struct {
        int v;
        bool x;
        SizeCheck want;
    } cases[] = {{5, true, SizeCheck::OutOfRange},  {6000, true, SizeCheck::OutOfRange},
                 {9, false, SizeCheck::OutOfRange}, {101, false, SizeCheck::Ok},
                 {5000, true, SizeCheck::Ok},       {800, true, SizeCheck::ComponentsOutside},
                 {900, true, SizeCheck::Ok},        {100, false, SizeCheck::ComponentsOutside}};
    for (auto& c : cases) EXPECT_EQ(CheckTableSize(c.v, c.x, opt, 2), c.want) << c.v;
    EXPECT_EQ(CheckTableSize(800, true, opt, 1), SizeCheck::Ok);   // only components in use count
}

}   // namespace
