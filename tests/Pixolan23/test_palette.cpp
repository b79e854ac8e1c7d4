// Palettes: the ramp values of each kind, the refused and oversized sizes, the palette menu, the
// palette strip and the status bar texts.
#include <array>
#include <vector>

#include "DisplayMaps.h"
#include "LUTset.h"
#include "PixolanTestSupport.h"

using pxtest::Program;

namespace {

struct RampCase {
    int kind, n, index, colour;
};

// Each case fills a fresh ramp of n entries and checks one entry. The worked values show how each
// kind scales: grey 256 entry 100 is 0x64 in every channel; red 1024 entry 512 is 512*256/1024 =
// 128 = 0x80; green 4096 entry 16 is 16*256/4096 = 1.
TEST(Palette, RampValuesOfEveryKind) {
    // redWhite at 256 raises red over the first quarter (63 gives 0xFC, 64 is full red), then
    // green (127 gives 0xFFFC00), then blue. Its top entry is 0xFFFFFE at 256 entries but 0xFFFFFF
    // at 4096 and 65536.
    const RampCase cases[] = {
        {redWhite, 256, 0, 0x000000},       {redWhite, 256, 63, 0xFC0000},    {redWhite, 256, 64, 0xFF0000},
        {redWhite, 256, 127, 0xFFFC00},     {redWhite, 256, 128, 0xFFFF00},   {redWhite, 256, 255, 0xFFFFFE},
        {blueRed, 256, 63, 0x0000FC},       {blueRed, 256, 127, 0x00FCFF},    {blueRed, 256, 128, 0x00FFFC},
        {blueRed, 256, 191, 0xFCFF00},      {blueRed, 256, 192, 0xFFFC00},    {blueRed, 256, 255, 0xFF0000},
        {green, 4096, 4095, 0x00FF00},      {green, 4096, 16, 0x000100},      {grey, 256, 100, 0x646464},
        {blue, 1024, 1023, 0x0000FF},       {red, 1024, 512, 0x800000},       {grey, 65536, 65535, 0xFFFFFF},
        {redWhite, 65536, 65535, 0xFFFFFF}, {redWhite, 4096, 4095, 0xFFFFFF},   // not 0x1000000 (black)
    };
    // Sized to the largest palette, so every n in the table, up to 65536, fits in the one buffer.
    std::vector<int> pal(pxdisp::kMaxPalEntries);
    for (const RampCase& c : cases) {
        // ASSERT stops the loop at the first refused fill, since the check after it would read a
        // ramp that was never written.
        ASSERT_TRUE(pxdisp::FillPalette(pal.data(), c.n, c.kind));
        EXPECT_EQ(pal[c.index], c.colour) << "kind " << c.kind << " n " << c.n << " entry " << c.index;
    }
    // Kinds 5 and 6 have no ramp and leave the palette alone.
    pal[3] = 12345;
    // A refused kind must also leave the entry set just before it, 12345, in place.
    EXPECT_FALSE(pxdisp::FillPalette(pal.data(), 256, 5));
    EXPECT_EQ(pal[3], 12345);
}

TEST(Palette, EntriesStayWithinTheTables) {
    // Sizes below four entries are raised to 4, and 1 << 30 is cut to the 65536 of the largest
    // table.
    EXPECT_EQ(pxdisp::PaletteEntries(0), 4);
    EXPECT_EQ(pxdisp::PaletteEntries(1), 4);
    EXPECT_EQ(pxdisp::PaletteEntries(1024), 1024);
    EXPECT_EQ(pxdisp::PaletteEntries(1 << 30), 65536);
    // A one-digit count takes 8 pixels of label and a four-digit count 38.
    EXPECT_EQ(pxdisp::PalLabelWidth(5), 8);
    EXPECT_EQ(pxdisp::PalLabelWidth(1234), 38);   // top label at x + 216
}

TEST(Palette, StatusTextsFromTheHeader) {
    // A 512 x 512 header of 16 bits per pixel, changed field by field below to build the three
    // status texts.
    PRM h = pxtest::CountsHeader(512, 512, 16);
    // 160.7 is shown as 160, so the scale is cut to whole nanometres, not rounded.
    h.X_nm_pix = 160.7f;
    h.Y_nm_pix = 160.0f;
    h.gain = 200;
    h.exposureMs = 50;
    // The temperature is kept in tenths of a degree: 253 is shown as 25.3oC.
    h.temperature = 253;
    h.params |= prmLaser1On;
    EXPECT_EQ(pxdisp::StatusGeometryText(h), "x0=0, Width=512, y0=0, Height=512, 160X160 nm/pix");
    // Set to true first, so the check below shows that StatusCameraText clears it when there is no
    // illumination time.
    bool wide = true;
    EXPECT_EQ(pxdisp::StatusCameraText(h, wide), "Gain=200, Exp=50 ms, 16 bit/pix");
    EXPECT_FALSE(wide);
    // With an illumination time the text takes its wider form: "Exp=50ms" loses its space and
    // IllumTm is added. The flag is then set to true.
    h.params |= prmIllumTimeValid;
    h.illumTime = 20;
    EXPECT_EQ(pxdisp::StatusCameraText(h, wide), "Gain=200, Exp=50ms, IllumTm=20 ms, 16 bit/pix");
    EXPECT_TRUE(wide);
    // A default ADD_PRM with addInfo 0 gives only the temperature, lasers and lamp, each item
    // ending in ", ".
    ADD_PRM a;
    EXPECT_EQ(pxdisp::StatusStateText(h, a), "T=25.3oC, Las1-ON, Las2OFF, LampOFF, ");
    // addInfo 1 appends the stage, focus, TIR and zoom items after the lamp's ", ". The zoom 2.0
    // prints as "2".
    h.addInfo = 1;
    h.params |= prmLaser2On | prmLampOn;
    a.stageXnm = 1500;
    a.stageYnm = -20;
    a.focusZnm = 300;
    a.TIRangle = 63.5f;
    a.BeamZoom = 2.0f;
    EXPECT_EQ(pxdisp::StatusStateText(h, a),
              "T=25.3oC, Las1-ON, Las2-ON, Lamp-ON, , StX=1500nm, StY=-20nm, Focus=300nm, TIR=63.5deg, Zoom=2");
}

// Each test starts the program anew and reaches the main form through M().
class PaletteWindow : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
};

TEST_F(PaletteWindow, SetPalRefusesTooFewEntriesAndCutsTooMany) {
    TMainForm& m = M();
    // The first 16 entries are kept to show that the refused call below writes nothing.
    const std::vector<int> before(m.pal, m.pal + 16);
    Host().ExpectMessage("Pallete set Error");
    m.SetPal(m.pal, 3, grey);
    EXPECT_EQ(std::vector<int>(m.pal, m.pal + 16), before);

    // A marker just past the 65536-entry limit shows whether the cut call writes beyond it.
    m.pal[65536] = -7;
    // 1 << 20 entries are cut to 65536: entry 65535 gets the grey top, 0xFFFFFF, and the marker
    // stays.
    m.SetPal(m.pal, 1 << 20, grey);   // a header claiming 20 bits per pixel
    EXPECT_EQ(m.pal[65535], 0xFFFFFF);
    EXPECT_EQ(m.pal[65536], -7);
}

TEST_F(PaletteWindow, MenuChoosesTheGreenChannelsKindOnly) {
    OpenNamed(pxtest::WriteRecord("pal_menu.pxv", 2, 16, 8, 10));
    TMainForm& m = M();
    // The red channel's palette is kept: the menu changes only pal, the green channel's, and
    // palType.
    const std::vector<int> redBefore(m.redPal, m.redPal + m.redPalSize);
    ASSERT_TRUE(px::test::ClickMenu(m.RedPal));
    // Choosing one kind clears the others' check marks.
    EXPECT_TRUE(m.RedPal->Checked);
    EXPECT_FALSE(m.GreenPal->Checked);
    EXPECT_EQ(m.palType, red);
    EXPECT_EQ(m.pal[1023], 0xFF0000);
    EXPECT_EQ(std::vector<int>(m.redPal, m.redPal + m.redPalSize), redBefore);
    ASSERT_TRUE(px::test::ClickMenu(m.GreyPal));
    EXPECT_EQ(m.palType, grey);
    EXPECT_EQ(m.pal[1023], 0xFFFFFF);
    ASSERT_TRUE(px::test::ClickMenu(m.RYWpal));
    EXPECT_EQ(m.palType, redWhite);
    ASSERT_TRUE(px::test::ClickMenu(m.BGYRpal));
    EXPECT_EQ(m.palType, blueRed);
    // The blueRed top is pure red, as is entry 255 of the 256-entry ramp in the first test.
    EXPECT_EQ(m.pal[1023], 0xFF0000);
    ASSERT_TRUE(px::test::ClickMenu(m.GreenPal));
    EXPECT_EQ(m.pal[1023], 0x00FF00);
}

TEST_F(PaletteWindow, StripLeftOfTheBitmapIsClipped) {
    // An 8-bit record, so its palette has 256 entries.
    OpenNamed(pxtest::WriteRecord("pal_strip.pxv", 1, 300, 40, 8));
    TMainForm& m = M();
    ASSERT_EQ(m.palSize, 256);
    m.Bmp->SetSize(300, 40);
    // A strip drawn from x = -20 maps column c to entry c + 20. Column 1 shows entry 21 and column
    // 235 shows entry 255. Column 0 shows the white field, not a palette entry.
    m.DrawPal(-20, 0);
    // The bitmap's rows are read as 32-bit words, one per pixel.
    auto pixel = [&](int x, int y) { return static_cast<const std::uint32_t*>(m.Bmp->ScanLine(y))[x]; };
    EXPECT_EQ(pixel(0, 0), 0xFFFFFFu);   // white field, no palette colour at column 0
    EXPECT_EQ(pixel(1, 0), static_cast<std::uint32_t>(m.pal[21]));
    EXPECT_EQ(pixel(235, 14), static_cast<std::uint32_t>(m.pal[255]));
    EXPECT_EQ(pixel(235, 20), 0xFFFFFFu);   // white below the strip
    // Beyond column 235 the white field ends, so this pixel is not white.
    EXPECT_NE(pixel(236, 25), 0xFFFFFFu);   // the field ends at column 235
    // The top label tells the count that the linear LUT maps to the palette's top.
    EXPECT_EQ(m.maxPal, static_cast<int>(LUTform->shift + 256 / LUTform->slope));
}

TEST_F(PaletteWindow, StatusBarBeforeAndAfterARecord) {
    TMainForm& m = M();
    // Before any record the geometry panel shows a 512 x 512 frame at 100 nm per pixel.
    EXPECT_EQ(px::test::PanelText(m.StBar, 0), "x0=0, Width=512, y0=0, Height=512, 100X100 nm/pix");
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < 2; ++k) {
        // The last argument is the frame's time in ms. Panel 3 shows 40 ms for frame 1 as 0.04s.
        PRM h = pxtest::CountsHeader(24, 16, 12, 40 * k);
        h.gain = 7;
        h.temperature = 215;
        // Only frame 1 has a valid illumination time. Stepping to it switches panel 1 to the wide
        // text and widens the panel from 250 to 350.
        h.params |= prmLampOn | (k == 1 ? prmIllumTimeValid : 0);
        h.illumTime = 30;
        frames.push_back(pxtest::MakeFrame(h, k));
    }
    const std::string path = pxtest::TmpPath("pal_status.pxv");
    pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
    OpenNamed(path);
    EXPECT_EQ(px::test::PanelText(m.StBar, 0), "x0=0, Width=24, y0=0, Height=16, 100X100 nm/pix");
    EXPECT_EQ(px::test::PanelText(m.StBar, 1), "Gain=7, Exp=40 ms, 12 bit/pix");
    EXPECT_EQ(m.StBar->Panels->Items[1]->Width, 250);
    // A temperature of 215 reads as 21.5oC.
    EXPECT_EQ(px::test::PanelText(m.StBar, 4), "T=21.5oC, Las1OFF, Las2OFF, Lamp-ON, ");
    m.NextFrClick(nullptr);
    EXPECT_EQ(px::test::PanelText(m.StBar, 1), "Gain=7, Exp=40ms, IllumTm=30 ms, 12 bit/pix");
    EXPECT_EQ(m.StBar->Panels->Items[1]->Width, 350);
    EXPECT_EQ(px::test::PanelText(m.StBar, 2), "1");
    EXPECT_EQ(px::test::PanelText(m.StBar, 3), "0.04s");
}

}   // namespace
