// The main window's frame readers: what a frame step changes besides the processed frame, the
// refusals that change nothing, the filter switches read from the menus and SD imaging's switch.
#include <vector>

#include "PixolanTestSupport.h"
#include "filtering/Filters.h"
#include "spot.h"

using pxtest::CountsHeader;
using pxtest::MakeFrame;
using pxtest::Program;

namespace {

// Each test starts the program. Out() is the processed frame, sizeXY words long. Stored(f) is the
// raw frame f as kept, prm[f].frSize words long.
class PipelineWindow : public Program {
protected:
    void SetUp() override { Start(); }
    TMainForm& M() { return *MainForm; }
    std::vector<WORD> Out() { return {M().greenOutBuf.get(), M().greenOutBuf.get() + M().sizeXY}; }
    std::vector<WORD> Stored(int f) { return {M().greenBuf[f].get(), M().greenBuf[f].get() + M().prm[f].frSize}; }
};

TEST_F(PipelineWindow, FrameStepFillsStatusBarTrackBarAndTrackingGeometry) {
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < 3; ++k) {
        // Frame k is stamped 50 k ms, so stepping to frame 1 shows 0.05s.
        PRM h = CountsHeader(16, 8, 12, 50 * k);
        h.X_nm_pix = 160.0f;
        frames.push_back(MakeFrame(h, k));
    }
    const std::string path = pxtest::TmpPath("pw_steps.pxv");
    pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
    OpenNamed(path);
    EXPECT_EQ(px::test::PanelText(M().StBar, 2), "0");
    EXPECT_EQ(px::test::PanelText(M().StBar, 3), "0s");
    // One step moves frNum, the frame and time panels and the track bar. It also gives the spot
    // form the frame's size and its scale in micrometres, here 160 nm * 0.001 = 0.16.
    M().NextFrClick(nullptr);
    EXPECT_EQ(M().frNum, 1);
    EXPECT_EQ(px::test::PanelText(M().StBar, 2), "1");
    EXPECT_EQ(px::test::PanelText(M().StBar, 3), "0.05s");
    EXPECT_EQ(M().FrameTrackBar->Position, 1);
    EXPECT_EQ(SpotForm->sizeX, 16);
    EXPECT_EQ(SpotForm->sizeY, 8);
    EXPECT_DOUBLE_EQ(SpotForm->scaleUm, 160.0f * 0.001);
    // No switch on: the processed frame is the stored one.
    EXPECT_EQ(Out(), Stored(1));
    EXPECT_TRUE(Messages().empty());
}

// A refused frame leaves the previous frame, its geometry, the status bar and the track bar alone.
TEST_F(PipelineWindow, RefusedFramesChangeNothing) {
    OpenNamed(pxtest::WriteRecord("pw_refuse.pxv", 3, 16, 8, 12));
    const std::vector<WORD> before = Out();
    // Each case is a label and a function that spoils the header of frame 1 in its own way.
    struct Case {
        const char* what;
        void (*spoil)(PRM&);
    };
    // Width 17 gives 136 pixels against the stored 128; 5000 x 1001 is too large; params 0 with
    // bin 0 is an edge-form header with no bin; height 0 is empty. Every case gives the same
    // message.
    const Case cases[] = {
        {"more pixels than the stored frame", [](PRM& h) { h.width = 17; }},
        {"too large",
         [](PRM& h) {
             h.width = 5000;
             h.height = 1001;
             h.frSize = 5'005'000;
         }},
        {"bin 0 in edge form",
         [](PRM& h) {
             h.params = 0;
             h.bin = 0;
         }},
        {"zero height", [](PRM& h) { h.height = 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Message boxes are answered at once, so each refusal does not wait for input.
        Host().AutoAnswerMessages = true;
        // The good header is kept and put back after the case, so each case spoils a sound frame
        // 1.
        const PRM saved = M().prm[1];
        c.spoil(M().prm[1]);
        const PRM spoiled = M().prm[1];
        // frNum is set directly and ReadFrame is called on its own, so only the reader is
        // exercised and no step handler runs.
        M().frNum = 1;
        EXPECT_FALSE(M().ReadFrame());
        EXPECT_EQ(Messages().back(), "Too large frame size");
        EXPECT_EQ(M().sizeX, 16);
        EXPECT_EQ(M().sizeY, 8);
        EXPECT_EQ(M().sizeXY, 128);
        EXPECT_EQ(Out(), before);
        // The spoiled header is left as spoiled: a refused read writes nothing back into prm.
        EXPECT_EQ(M().prm[1], spoiled);
        // The frame panel and the track bar still show frame 0.
        EXPECT_EQ(px::test::PanelText(M().StBar, 2), "0");
        EXPECT_EQ(M().FrameTrackBar->Position, 0);
        M().prm[1] = saved;
        M().frNum = 0;
    }
    // Painting after a refusal reads only the frame that is still current.
    M().FormPaint(nullptr);
}

TEST_F(PipelineWindow, EdgeFormHeaderIsConvertedOnceAndKeepsItsSize) {
    std::vector<pxv::Frame> frames;
    for (int k = 0; k < 2; ++k) {
        // Edge form: params 0 makes left and width the left and right edges, so 100 and 612 give
        // 612 - 100 = 512 pixels.
        PRM h = CountsHeader(512, 2, 16, 40 * k);
        h.params = 0;
        h.left = 100;
        h.width = 612;
        h.top = 0;
        h.height = 2;
        frames.push_back(MakeFrame(h, k));
    }
    const std::string path = pxtest::TmpPath("pw_edges.pxv");
    pxtest::WriteBytes(path, pxtest::EncodeFrames(frames));
    OpenNamed(path);
    // Three visits show the header is converted only once. prm[0] gains prmPixelCounts and keeps
    // left = 100, and the size stays 512 instead of being worked out again from the converted
    // fields.
    for (int visit = 0; visit < 3; ++visit) {
        M().FirstFrameClick(nullptr);
        EXPECT_EQ(M().sizeX, 512);
        EXPECT_EQ(M().sizeY, 2);
        EXPECT_TRUE(M().prm[0].params & prmPixelCounts);
        EXPECT_EQ(M().prm[0].left, 100);
    }
}

// The switches are the menu items' check marks, read afresh at every frame.
TEST_F(PipelineWindow, MenuCheckMarksChooseTheFilters) {
    OpenNamed(pxtest::WriteRecord("pw_filters.pxv", 4, 12, 10, 12));
    M().Smoothing->Checked = true;
    M().FirstFrameClick(nullptr);
    // Two copies of frame 0 give the filter separate buffers. The expected result is then filtered
    // exactly as the window should filter it.
    std::vector<WORD> expect = Stored(0), copy = expect;
    pxfilt::SmoothFilter(copy.data(), expect.data(), 12, 10);
    EXPECT_EQ(Out(), expect);

    M().Smoothing->Checked = false;
    M().SpatMed3->Checked = true;
    M().FirstFrameClick(nullptr);
    expect = Stored(0);
    pxfilt::SpatMedian(expect.data(), 12, 10, 1);
    EXPECT_EQ(Out(), expect);

    // Temporal median of 3 from the member its menu sets: frames 0 and 1 pass, frame 2 is filtered.
    M().SpatMed3->Checked = false;
    // The member is set directly, as its menu would set it.
    M().tempFilterSize = 3;
    M().FirstFrameClick(nullptr);
    // Frames 0 and 1 have fewer than three frames behind them, so frame 1 passes unchanged.
    M().NextFrClick(nullptr);
    EXPECT_EQ(Out(), Stored(1));
    M().NextFrClick(nullptr);
    // At frame 2 each pixel is the median of that pixel in frames 0, 1 and 2.
    for (int i = 0; i < M().sizeXY; ++i)
        ASSERT_EQ(M().greenOutBuf[i], pxfilt::Median3(M().greenBuf[0][i], M().greenBuf[1][i], M().greenBuf[2][i])) << i;
}

// A running sum raises the frame's depth; the palette grows with it and never shrinks.
TEST_F(PipelineWindow, RunningSumGrowsThePalette) {
    // An 8-bit record, so the palette starts at 256 entries.
    OpenNamed(pxtest::WriteRecord("pw_sum.pxv", 4, 8, 4, 8));
    EXPECT_EQ(M().palSize, 256);
    M().RunningSum->Checked = true;
    // A sum of three frames. At frame 1 the palette is still 256; at frame 2 the sum of three
    // 8-bit frames needs at least 9 bits.
    M().runningNum = 3;
    M().FirstFrameClick(nullptr);
    M().NextFrClick(nullptr);
    EXPECT_EQ(M().palSize, 256);
    M().NextFrClick(nullptr);
    EXPECT_GE(M().prm[2].bitsPix, 9);
    EXPECT_EQ(M().palSize, 1 << M().prm[2].bitsPix);
    // The green ramp is refilled at the new size. For 512 entries the top is (511 * 256 / 512) <<
    // 8 = 255 << 8 = 0x00FF00.
    EXPECT_EQ(M().pal[M().palSize - 1], ((M().palSize - 1) * 256 / M().palSize) << 8);   // green ramp refilled
    const int grown = M().palSize;
    // Back at an 8-bit frame with the sum off, the palette keeps its grown size.
    M().RunningSum->Checked = false;
    M().FirstFrameClick(nullptr);
    EXPECT_EQ(M().palSize, grown);
}

TEST_F(PipelineWindow, SdSwitchRestartsTheRingAndNamesItsState) {
    OpenNamed(pxtest::WriteRecord("pw_sd.pxv", 4, 8, 4, 12));
    // The first click turns SD imaging on: the check mark, the caption and a ring in the pipe.
    ASSERT_TRUE(px::test::ClickMenu(M().SDimON));
    EXPECT_TRUE(M().SDimON->Checked);
    EXPECT_EQ(String(M().SDimaging->Caption), "SDimagingON");
    ASSERT_TRUE(M().pipe->HasSdRing());
    // Progress is faked in the ring so that the second click can be seen to reset it.
    M().pipe->curSDfr = 2;
    M().pipe->SDloaded = true;
    // The second click turns it off and sets curSDfr to 0 and SDloaded to false.
    ASSERT_TRUE(px::test::ClickMenu(M().SDimON));
    EXPECT_FALSE(M().SDimON->Checked);
    EXPECT_EQ(String(M().SDimaging->Caption), "SDimagingOFF");
    EXPECT_EQ(M().pipe->curSDfr, 0);
    EXPECT_FALSE(M().pipe->SDloaded);
}

TEST_F(PipelineWindow, RedReaderWithoutRedRecordBuildsNothing) {
    OpenNamed(pxtest::WriteRecord("pw_red.pxv", 2, 8, 4, 12));
    // A marker size. The red reader fails on a record with no red part and leaves the marker at 3,
    // so it built nothing.
    M().redXsz = 3;
    EXPECT_FALSE(M().ReadREDframe());
    EXPECT_EQ(M().redXsz, 3);
}

}   // namespace
