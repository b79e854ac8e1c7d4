// The LUT window in the running program: start state, keys, wheel and mouse, table switch, reset,
// the picture, and the tables the main window paints through.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "LUTset.h"
#include "PixolanTestSupport.h"

using pxtest::CountsHeader;
using pxtest::Program;

namespace {

class LutWindow : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
    TLUTform& L() { return *LUTform; }
    // One frame of w x h pixels with the given counts, opened as the record.
    void OpenPixels(const std::string& name, int w, int h, int bitsPix, const std::vector<WORD>& pixels) {
        pxv::Frame f;
        f.prm = CountsHeader(w, h, bitsPix);
        f.pixels = pixels;
        const std::string path = pxtest::TmpPath(name);
        pxtest::WriteBytes(path, pxtest::EncodeFrames({f}));
        OpenNamed(path);
        ASSERT_TRUE(M().fileLoaded);
    }
    void OpenLevels(int bitsPix) { OpenPixels("lut_levels.pxv", 4, 4, bitsPix, std::vector<WORD>(16, 3)); }
    TColor BmpPixel(int x, int y) { return L().Bmp->Canvas->Pixels[x][y]; }
    bool AnyPixel(TColor color, int x0, int x1, int y0, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (BmpPixel(x, y) == color) return true;
        return false;
    }
    // Texts the picture writes, from a recorded paint.
    std::vector<String> PaintTexts() {
        std::vector<String> log, texts;
        px::test::SetRecorder(L().Bmp->Canvas, &log);
        L().FormPaint(nullptr);
        px::test::SetRecorder(L().Bmp->Canvas, nullptr);
        for (const String& line : log)
            if (line.rfind("TextOut 20,", 0) == 0) texts.push_back(line);
        return texts;
    }
};

TEST_F(LutWindow, StartState) {
    EXPECT_EQ(L().Caption(), "Pixolan-LUT (Thr=0)");
    EXPECT_EQ(L().HelpContext, 10047);
    EXPECT_EQ(L().Hint(), "Use +,-, arrow keys and mouse wheel");
    EXPECT_EQ(L().FormStyle(), fsStayOnTop);
    EXPECT_EQ(L().ClientWidth(), 270);
    EXPECT_EQ(L().ClientHeight(), 280);
    EXPECT_EQ(L().Type->Caption(), "Type (Linear)");
    EXPECT_EQ(L().Lin->Caption(), "Linar");
    EXPECT_TRUE(L().Lin->Checked());
    EXPECT_FALSE(L().GammaGr->Checked());
    EXPECT_FALSE(L().LUTtype->Visible());
    EXPECT_EQ(L().LUTtype->Caption(), "Main-LUT");
    EXPECT_EQ(L().Restore->Caption(), "Reset");
    EXPECT_TRUE(L().mainLUT);
    EXPECT_EQ(L().curLUT, M().lut);
    EXPECT_EQ(L().shift, 0);
    EXPECT_EQ(L().slope, 1.0);
    EXPECT_EQ(L().sigK, 0.02);
    EXPECT_EQ(L().gamma, 1.0);
}

// Opening a 16-bit record builds the green table over all 65,536 levels: bright pixels show bright.
TEST_F(LutWindow, SixteenBitRecordPaintsItsBrightPixels) {
    std::vector<WORD> px(16, 0);
    px[5] = 60000;   // (1, 1)
    px[6] = 5000;    // (2, 1)
    OpenPixels("lut_16bit.pxv", 4, 4, 16, px);
    EXPECT_EQ(M().palSize, 65536);
    EXPECT_EQ(M().lut[60000], 60001);
    EXPECT_EQ(M().lut[65535], 65535);
    M().FormPaint(nullptr);
    const TColor bright = px::test::BackingPixel(MainForm, 1, 1), mid = px::test::BackingPixel(MainForm, 2, 1);
    EXPECT_GT(GetGValue(bright), 200);
    EXPECT_GT(GetGValue(mid), 10);
    EXPECT_GT(GetGValue(bright), GetGValue(mid));
}

// A record of other levels opened while the red table is edited: the green table follows it too.
TEST_F(LutWindow, NewRecordRebuildsTheTableNotEdited) {
    OpenLevels(8);
    L().LUTtypeClick(nullptr);
    ASSERT_FALSE(L().mainLUT);
    std::vector<WORD> px(16, 60000);
    OpenPixels("lut_16bit_red_edited.pxv", 4, 4, 16, px);
    EXPECT_FALSE(L().mainLUT);
    EXPECT_EQ(M().lut[60000], 60001);
    EXPECT_GT(GetGValue(px::test::BackingPixel(MainForm, 1, 1)), 200);
}

TEST_F(LutWindow, TypeItemsRebuildTheTable) {
    OpenLevels(8);
    ASSERT_TRUE(px::test::ClickMenu(L().GammaGr));
    EXPECT_TRUE(L().GammaGr->Checked());
    EXPECT_FALSE(L().Lin->Checked());
    EXPECT_EQ(L().Type->Caption(), "Type(Gamma)");
    EXPECT_EQ(M().lut[128], 128);   // gamma 1
    L().gamma = 2.0;
    L().RefreshLUT();
    EXPECT_EQ(M().lut[128], 64);
    ASSERT_TRUE(px::test::ClickMenu(L().Sigmoid));
    EXPECT_EQ(L().Type->Caption(), "Type(Sigm)");
    EXPECT_EQ(M().lut[127], 126);
    ASSERT_TRUE(px::test::ClickMenu(L().Lin));
    EXPECT_EQ(L().Type->Caption(), "Type(Lin)");
    EXPECT_EQ(M().lut[10], 11);
}

TEST_F(LutWindow, KeysChangeParametersAndCaption) {
    OpenLevels(8);   // 256 levels: step 1
    L().slope = 0.2;
    px::test::PressKey(LUTform, VK_UP);
    EXPECT_NEAR(L().slope, 0.4, 1e-12);
    EXPECT_NEAR(L().sigK, 0.021, 1e-12);
    EXPECT_NEAR(L().gamma, 1 / 1.2, 1e-12);
    px::test::PressKey(LUTform, VK_DOWN);
    EXPECT_NEAR(L().slope, 0.2, 1e-12);
    px::test::PressKey(LUTform, VK_DOWN);
    EXPECT_NEAR(L().slope, 0.2, 1e-12);   // not above 0.21: kept
    EXPECT_NEAR(L().sigK, 0.019, 1e-12);
    EXPECT_NEAR(L().gamma, 1.2, 1e-12);

    L().slope = 1.0;
    px::test::PressKey(LUTform, VK_RIGHT);
    px::test::PressKey(LUTform, VK_RIGHT);
    px::test::PressKey(LUTform, VK_LEFT);
    EXPECT_EQ(L().shift, 1);
    EXPECT_EQ(M().lut[0], 0);   // the table follows the offset
    EXPECT_EQ(M().lut[2], 2);

    px::test::PressKey(LUTform, 'I');
    px::test::PressKey(LUTform, VK_ADD);
    EXPECT_EQ(M().thresh, 2);
    EXPECT_EQ(L().Caption(), "Pixolan-LUT (Thr=2)");
    px::test::PressKey(LUTform, 'D');
    EXPECT_EQ(M().thresh, 1);

    // The threshold keys keep it within 0 .. n - 1.
    M().thresh = 254;
    px::test::PressKey(LUTform, 'I');
    px::test::PressKey(LUTform, 'I');
    EXPECT_EQ(M().thresh, 255);
    M().thresh = 0;
    px::test::PressKey(LUTform, VK_SUBTRACT);
    EXPECT_EQ(M().thresh, 0);
}

TEST_F(LutWindow, StepsFollowTheLevelsAndTheMouseMovesTheOffset) {
    OpenLevels(16);   // 65,536 levels: keys 64, clicks 1024
    px::test::PressKey(LUTform, VK_RIGHT);
    EXPECT_EQ(L().shift, 64);
    px::test::MouseDown(LUTform, 100, 100, mbLeft);
    EXPECT_EQ(L().shift, 64 - 1024);
    px::test::MouseDown(LUTform, 100, 100, mbRight);
    px::test::MouseDown(LUTform, 100, 100, mbRight);
    EXPECT_EQ(L().shift, 64 + 1024);
    EXPECT_EQ(M().lut[64 + 1024], 1);
    px::test::PressKey(LUTform, 'I');
    EXPECT_EQ(M().thresh, 64);
}

TEST_F(LutWindow, WheelByType) {
    OpenLevels(8);
    L().slope = 2.0;
    L().Caption = "unchanged";
    px::test::Wheel(LUTform, 120);
    EXPECT_NEAR(L().slope, 2.4, 1e-12);
    EXPECT_EQ(L().Caption(), "unchanged");
    px::test::Wheel(LUTform, -120);
    EXPECT_NEAR(L().slope, 2.0, 1e-12);
    EXPECT_EQ(L().gamma, 1.0);   // only the checked type's parameter moves

    L().GammaGrClick(nullptr);
    px::test::Wheel(LUTform, 120);
    EXPECT_NEAR(L().gamma, 1.2, 1e-12);   // the other way from the Up key
    L().SigmoidClick(nullptr);
    px::test::Wheel(LUTform, -120);
    EXPECT_NEAR(L().sigK, 0.019, 1e-12);
    EXPECT_NEAR(L().slope, 2.0, 1e-12);
}

// While the main window averages a record the keys move the parameters only.
TEST_F(LutWindow, NoUpdateKeepsTableAndPicture) {
    OpenLevels(8);
    L().FormPaint(nullptr);
    const std::vector<int> table(M().lut, M().lut + 256);
    const TColor grid = BmpPixel(10, 31);
    M().noUpdate = true;
    L().Bmp->Canvas->Pixels[10][31] = clBlack;
    px::test::PressKey(LUTform, VK_RIGHT);
    px::test::PressKey(LUTform, 'I');
    L().RefreshLUT();
    L().FormPaint(nullptr);
    EXPECT_EQ(L().shift, 1);
    EXPECT_EQ(M().thresh, 1);
    EXPECT_EQ(std::vector<int>(M().lut, M().lut + 256), table);
    EXPECT_EQ(BmpPixel(10, 31), clBlack);
    M().noUpdate = false;
    L().RefreshLUT();
    EXPECT_EQ(M().lut[0], 0);
    EXPECT_EQ(BmpPixel(10, 31), grid);
}

TEST_F(LutWindow, TableSwitchAndReset) {
    OpenLevels(8);
    M().redPalSize = 1024;
    L().LUTtypeClick(nullptr);
    EXPECT_FALSE(L().mainLUT);
    EXPECT_EQ(L().LUTtype->Caption(), "RedLUT");
    EXPECT_EQ(L().curLUT, M().redLUT);
    px::test::PressKey(LUTform, VK_RIGHT);   // red table: 1024 levels, step 1
    px::test::PressKey(LUTform, VK_UP);
    EXPECT_EQ(L().ghostShift, 1);
    EXPECT_NEAR(L().ghostSlope, 1.2, 1e-12);
    EXPECT_EQ(L().shift, 0);
    EXPECT_EQ(L().slope, 1.0);
    EXPECT_EQ(M().redLUT[1], 1);   // (1 - 1 + 1) * 1.2 truncated
    EXPECT_EQ(M().redLUT[100], 120);
    L().LUTtypeClick(nullptr);
    EXPECT_EQ(L().LUTtype->Caption(), "MainLUT");
    EXPECT_EQ(L().curLUT, M().lut);

    L().shift = 7;
    L().slope = 3.0;
    L().gamma = 2.5;
    L().sigK = 0.05;
    M().thresh = 9;
    L().SigmoidClick(nullptr);
    ASSERT_TRUE(px::test::ClickMenu(L().Restore));
    EXPECT_EQ(L().shift, 0);
    EXPECT_EQ(L().slope, 1.0);
    EXPECT_EQ(M().thresh, 0);
    EXPECT_EQ(L().Caption(), "Pixolan-LUT (Thr=0)");
    EXPECT_TRUE(L().Lin->Checked());
    EXPECT_EQ(M().lut[5], 6);
    EXPECT_EQ(L().gamma, 2.5);
    EXPECT_EQ(L().sigK, 0.05);
}

// 200 pixels of 100, 55 of 0 and one of 16 at 256 levels: mean 78.1875, SD 41.23.
TEST_F(LutWindow, PictureTextsAndPlot) {
    std::vector<WORD> px(256, 100);
    std::fill(px.begin() + 200, px.end(), 0);
    px[255] = 16;
    OpenPixels("lut_picture.pxv", 16, 16, 8, px);
    M().thresh = 50;
    L().RefreshLUT();
    EXPECT_FLOAT_EQ(L().mean, 78.1875f);
    EXPECT_EQ(L().pixAboveThresh, 200);
    const std::vector<String> texts = PaintTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_NE(texts[0].find("\"mean=78.1 SD=41.2, (Thr=50)\""), String::npos) << texts[0];   // truncated
    EXPECT_NE(texts[1].find("\"200 pix > Thresh.\""), String::npos) << texts[1];

    EXPECT_EQ(BmpPixel(50, 100), clRed);   // the threshold: columns 50 and 51
    EXPECT_EQ(BmpPixel(51, 100), clRed);
    EXPECT_NE(BmpPixel(52, 100), clRed);
    EXPECT_TRUE(AnyPixel(clBlue, 98, 101, 150, 150));   // the spike of count 100 (200 pixels)
    EXPECT_EQ(BmpPixel(10, 31), clSilver);              // grid
    EXPECT_EQ(px::test::BackingPixel(LUTform, 50, 100), clRed);
    // The palette strip below the plot: the green ramp through the table.
    const std::uint32_t* strip = static_cast<const std::uint32_t*>(L().Bmp->ScanLine(260));
    EXPECT_EQ(strip[0], 0u);   // below the threshold
    EXPECT_EQ(strip[200], static_cast<std::uint32_t>(M().pal[M().lut[200]]));
    EXPECT_NE(strip[200], 0u);
}

// Before any record: no levels and no frame. Grid and labels only, nothing divided by zero.
TEST_F(LutWindow, PictureBeforeAnyRecord) {
    L().RefreshLUT();
    L().PlotPal();
    EXPECT_TRUE(PaintTexts().empty());
    EXPECT_EQ(BmpPixel(10, 31), clSilver);
    EXPECT_FALSE(AnyPixel(clBlue, 0, 255, 0, 255));
    EXPECT_FALSE(AnyPixel(clRed, 0, 255, 0, 255));
    EXPECT_EQ(px::test::BackingPixel(LUTform, 10, 31), clSilver);
}

TEST_F(LutWindow, EscClosesAndEndsTheRepaints) {
    OpenLevels(8);
    M().LUTClick(nullptr);
    px::test::ProcessMessages();
    L().FormActivate(nullptr);
    EXPECT_TRUE(M().activeLUT);
    px::test::PressKey(LUTform, VK_ESCAPE);
    EXPECT_FALSE(L().Visible());
    EXPECT_FALSE(M().activeLUT);
    EXPECT_FALSE(M().cancel);   // the key stayed with this window
}

// A 16-bit record: labels 8192 apart along the bottom would run together; every other one is left
// out, the grid lines all stay; the count labels on the left start right of the threshold's line.
TEST_F(LutWindow, LabelsOfA16BitRecordNeitherRunTogetherNorHideUnderTheThreshold) {
    OpenPixels("lut_labels.pxv", 4, 4, 16, std::vector<WORD>(16, 3000));
    std::vector<String> log;
    px::test::SetRecorder(L().Bmp->Canvas, &log);
    L().FormPaint(nullptr);
    px::test::SetRecorder(L().Bmp->Canvas, nullptr);
    std::vector<std::pair<int, String>> bottom;
    std::vector<int> leftX;
    int gridLines = 0;
    for (const String& l : log) {
        int x = 0, y = 0;
        if (std::sscanf(l.c_str(), "TextOut %d,%d", &x, &y) == 2) {
            const std::size_t q = l.find('"');
            const String text = l.substr(q + 1, l.find('"', q + 1) - q - 1);
            if (y == 240) bottom.push_back({x, text});
            if (x < 10) leftX.push_back(x);
        }
        gridLines += l.rfind("LineTo ", 0) == 0 && l.find(",255 pen=$C0C0C0") != String::npos;
    }
    EXPECT_EQ(gridLines, 7);   // every vertical grid line
    ASSERT_GE(bottom.size(), 3u);
    EXPECT_EQ(bottom[0], (std::pair<int, String>{32, "8192"}));
    for (std::size_t i = 1; i < bottom.size(); ++i)
        EXPECT_GE(bottom[i].first, bottom[i - 1].first + L().Bmp->Canvas->TextWidth(bottom[i - 1].second) + 4);
    EXPECT_EQ(leftX, std::vector<int>(7, 2));
    EXPECT_EQ(BmpPixel(0, 40), clRed);   // the threshold line at count 0 beside them
}

}   // namespace
