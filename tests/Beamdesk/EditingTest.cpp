// Editing on plain data: hit test, insert defaults and limits, duplicate and delete, Space,
// wheel turns, arrow-key nudges and the properties dialog's ranges.
#include "optics/Editing.h"

#include "Fixtures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace optics;
using beamtest::Comp;

namespace {

// Each component's hit box is centred on its position, and each point is checked against every
// component in use. A laser's half-width is 10 mm. The other kinds seen here use half their diam,
// so 12.5 mm for diam 25.
TEST(Editing, HitTest) {
    std::vector<OPTICAL_COMPONENT> t = {Comp(otLaser, 100, 100, 0, 1), Comp(otLens, 200, 100, 90, 25),
                                        Comp(otMirror, 205, 100, 45, 25)};
    // A laser within 10 mm on both axes whatever its diam; borders excluded.
    EXPECT_EQ(HitTest(t.data(), 3, 109, 91), 0);
    // x 110 lies exactly 10 mm from the laser at 100, so it sits on the border and misses.
    EXPECT_EQ(HitTest(t.data(), 3, 110, 100), -1);
    EXPECT_EQ(HitTest(t.data(), 3, 100, 90), -1);
    // A lens of diam 25 within 12.5 mm; the overlap goes to the higher index.
    EXPECT_EQ(HitTest(t.data(), 3, 188, 100), 1);
    // 187 is 13 mm from the lens at 200, beyond its 12.5 mm half-width.
    EXPECT_EQ(HitTest(t.data(), 3, 187, 100), -1);
    // (200,112) is inside the lens (dx 0, dy 12) and inside the mirror (dx 5, dy 12); index 2 wins
    // over index 1.
    EXPECT_EQ(HitTest(t.data(), 3, 200, 112), 2);
    EXPECT_EQ(HitTest(t.data(), 2, 200, 112), 1);   // only components in use count
    EXPECT_EQ(HitTest(t.data(), 3, 500, 500), -1);
}

TEST(Editing, InsertDefaultsKeepTheSlotsOtherFields) {
    struct Case {
        NewKind kind;
        double type, angle, diam, focus, wavelength, apert;
    };
    // wavelength 777 and apert 3 are the slot's old values where a kind keeps them.
    const Case cases[] = {
        {NewKind::Laser, otLaser, 0, 1, 100, 488, 3},       {NewKind::Lens, otLens, 90, 25, 50, 777, 3},
        {NewKind::Mirror, otMirror, 45, 25, 500, 777, 3},   {NewKind::Dichroic, otDichroic, 45, 25, 500, 500, 3},
        {NewKind::Diaphragm, otIris, 90, 25, 500, 500, 10}, {NewKind::BlackBar, otBlackBar, 90, 50, 500, 500, 10},
    };
    // Every case starts from slot 7 with the same non-default values, so each expectation shows
    // which fields the insert writes and which it leaves alone.
    for (const Case& c : cases) {
        OPTICAL_COMPONENT s = DefaultSlot(7);
        s.wavelength = 777;
        s.apert = 3;
        s.beam_num = 7;
        s.grid = 0;
        s.ON_OFF = 0;
        s.next1 = 11;
        s.res3 = 5;
        WriteInsertDefaults(s, c.kind);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(s.type, c.type);
        EXPECT_EQ(s.angle, c.angle);
        EXPECT_EQ(s.diam, c.diam);
        EXPECT_EQ(s.focus, c.focus);
        EXPECT_EQ(s.wavelength, c.wavelength);
        EXPECT_EQ(s.apert, c.apert);
        // The insert sets grid to 1 for every kind, even though the slot held 0.
        EXPECT_EQ(s.grid, 1);
        EXPECT_EQ(s.Xpos, 107);   // never written
        EXPECT_EQ(s.Ypos, 107);
        EXPECT_EQ(s.beam_num, 7);
        EXPECT_EQ(s.ON_OFF, 0);
        EXPECT_EQ(s.next1, 11);
        EXPECT_EQ(s.res3, 5);
    }
    // Lasers stop one slot earlier than the other kinds: 199 against 200.
    EXPECT_EQ(InsertLimit(NewKind::Laser), 199);
    EXPECT_EQ(InsertLimit(NewKind::Lens), 200);
    EXPECT_EQ(InsertLimit(NewKind::BlackBar), 200);
}

TEST(Editing, RemoveMovesTheLastComponentButNotItsReservedFields) {
    OPTICAL_COMPONENT t[5];
    for (int i = 0; i < 5; ++i) {
        t[i] = Comp(otLens, 10 * i, 20 * i, i, 25);
        t[i].next2 = 100 + i;
        t[i].res2 = std::uint8_t(i);
    }
    t[4].type = otLaser;
    t[4].beam_num = 7;
    t[4].ON_OFF = 0;
    t[4].grid = 0;
    // Removing index 1 from 5 returns the new count 4. Slot 1 takes the last component's data but
    // keeps its own next2 and res2.
    EXPECT_EQ(RemoveComponent(t, 5, 1), 4);
    EXPECT_EQ(t[1].type, otLaser);
    EXPECT_EQ(t[1].Xpos, 40);
    EXPECT_EQ(t[1].beam_num, 7);
    EXPECT_EQ(t[1].ON_OFF, 0);
    EXPECT_EQ(t[1].grid, 0);
    EXPECT_EQ(t[1].next2, 101);   // the reserved fields stay with their slot
    EXPECT_EQ(t[1].res2, 1);
    EXPECT_EQ(t[4].Xpos, 40);   // the freed slot keeps what it held
    EXPECT_EQ(t[0].Xpos, 0);
    // With a count of 1, removing index 0 copies slot 0 onto itself and returns 0.
    EXPECT_EQ(RemoveComponent(t, 1, 0), 0);   // the only component: copied onto itself
    EXPECT_EQ(t[0].Xpos, 0);
}

TEST(Editing, SpaceAndWheel) {
    // Selection steps forward and wraps: 2 of 3 goes to 0. From no selection (-1) it goes to 0, or
    // stays at -1 when the table is empty.
    EXPECT_EQ(NextSelection(2, 3), 0);
    EXPECT_EQ(NextSelection(0, 3), 1);
    EXPECT_EQ(NextSelection(-1, 3), 0);
    EXPECT_EQ(NextSelection(-1, 0), -1);
    // Only the sign of the delta counts: 359 plus one degree wraps to 0, and 0 minus one wraps to
    // 359.
    EXPECT_EQ(TurnedAngle(359, 120), 0);
    EXPECT_EQ(TurnedAngle(0, -120), 359);
    EXPECT_EQ(TurnedAngle(10, 1), 11);   // one degree whatever the delta
    EXPECT_EQ(TurnedAngle(10, -960), 9);
    // 725+1 gives 726, and a single 360 correction leaves 366 rather than a value in [0,360).
    EXPECT_EQ(TurnedAngle(725, 1), 366);   // one correction only
}

TEST(Editing, ArrowKeyNudgeThroughThePointerConversion) {
    struct Case {
        double zoom;
        int xscr;
        double x, y;
        bool grid;
        WORD key;
        int mmX, mmY;   // where the pointer step puts the centre
    };
    const Case cases[] = {
        {1, 0, 101.7, 40, false, VK_RIGHT, 102, 40}, {1, 0, 100, 40, true, VK_RIGHT, 105, 40},
        {1, 30, 100, 40, false, VK_DOWN, 100, 41},   {2, 0, 100, 40, false, VK_LEFT, 99, 40},
        {0.5, 0, 101, 40, false, VK_RIGHT, 104, 40}, {0.5, 0, 100, 40, false, VK_RIGHT, 102, 40},
        {0.5, 0, 101, 40, false, VK_LEFT, 100, 40},  {0.5, 0, 100, 40, false, VK_LEFT, 98, 40},
        {0.5, 0, 101, 40, false, VK_UP, 100, 38},    {0.5, 0, 100, 40, true, VK_RIGHT, 105, 40},
        {0.25, 0, 100, 40, true, VK_LEFT, 95, 40},
    };
    // The nudge returns a pixel target. Converting it back with MmX/MmY, plus SnapTo5 when grid is
    // set, gives the millimetre position. At zoom 0.5 the step depends on the start: from 101
    // right lands on 104, from 100 on 102.
    for (const Case& c : cases) {
        OPTICAL_COMPONENT k = Comp(otLens, c.x, c.y, 90, 25);
        k.grid = c.grid;
        ViewState v;
        v.zoom = c.zoom;
        v.Xscr = c.xscr;
        TPoint p = NudgeTargetPx(k, c.key, v);
        int mx = v.MmX(p.x), my = v.MmY(p.y);
        if (c.grid) mx = SnapTo5(mx), my = SnapTo5(my);
        SCOPED_TRACE(testing::Message() << "zoom " << c.zoom << " x " << c.x << " key " << c.key);
        EXPECT_EQ(mx, c.mmX);
        EXPECT_EQ(my, c.mmY);
    }
    // Coordinates of ±1e300 give targets clamped to ±kPixelLimit.
    OPTICAL_COMPONENT far = Comp(otLens, 1e300, -1e300, 0, 1);   // from a file: no overflow
    TPoint p = NudgeTargetPx(far, VK_RIGHT, ViewState{});
    EXPECT_EQ(p.x, kPixelLimit);
    EXPECT_EQ(p.y, -kPixelLimit);
}

TEST(Editing, PropertyRanges) {
    OPTICAL_COMPONENT lens = Comp(otLens, 100, 100, 90, 25);
    lens.focus = 50;
    struct Case {
        PropField f;
        double v;
        bool ok;
    };
    const Case cases[] = {
        {PropField::X, 1000, true},      {PropField::X, 1000.01, false},     {PropField::X, -1, false},
        {PropField::X, 0, true},         {PropField::Y, 500, true},          {PropField::Y, 501, false},
        {PropField::Focus, 12.5, true},  {PropField::Focus, -12.5, true},    {PropField::Focus, 12.4, false},
        {PropField::Focus, 10000, true}, {PropField::Focus, 10000.1, false}, {PropField::Diam, 100, true},
        {PropField::Diam, 120, false},   {PropField::Diam, 0, false},        {PropField::Angle, 360, false},
        {PropField::Angle, 359.9, true}, {PropField::Angle, -0.1, false},    {PropField::Wave, 2000, false},
        {PropField::Wave, 1999, true},   {PropField::Num, 1, false},         {PropField::Num, 2, true},
        {PropField::Num, 200, true},     {PropField::Num, 201, false},       {PropField::Apert, 0, true},
        {PropField::Apert, 25, false},   {PropField::Apert, 24.9, true},
    };
    // With limits 1000 and 500, X is accepted in [0,1000] and Y up to 500. For this lens of diam
    // 25 with focus 50, |focus| from 12.5 to 10000 passes and 12.4 fails. Diam 100 passes while
    // 120 and 0 fail. Angle must lie in [0,360), wave below 2000, num in 2..200, and apert below
    // 25.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << PropRefusal(c.f) << " " << c.v);
        EXPECT_EQ(PropValueAccepted(c.f, c.v, lens, 1000, 500), c.ok);
    }
    OPTICAL_COMPONENT mirror = Comp(otMirror, 100, 100, 45, 25);
    mirror.focus = 500;
    // The mirror accepts diam 1000 where the lens refused 120, so the diam limit depends on the
    // component.
    EXPECT_TRUE(PropValueAccepted(PropField::Diam, 1000, mirror, 1000, 500));
    EXPECT_FALSE(PropValueAccepted(PropField::Diam, 1000.5, mirror, 1000, 500));

    // OnGrid5 is true for multiples of 5, negatives included, and false for 102 and for fractional
    // values such as 100.5.
    EXPECT_TRUE(OnGrid5(120));
    EXPECT_TRUE(OnGrid5(-5));
    EXPECT_FALSE(OnGrid5(102));
    EXPECT_FALSE(OnGrid5(100.5));
}

}   // namespace
