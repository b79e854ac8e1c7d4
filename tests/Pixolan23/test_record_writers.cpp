// The "Save Record As" writers, "Fuse Records" and the image shift of the main window, driven through the
// scripted dialogs on small synthetic records and read back through the PXV reader.
#include <csignal>
#include <filesystem>
#include <functional>

#include <sys/resource.h>

#include "PixolanTestSupport.h"
#include "spot.h"

using pxtest::CountsHeader;
using pxtest::Program;
using pxtest::TmpPath;

namespace {

using PixelFn = std::function<WORD(int frame, int x, int y)>;

// n frames of w x h pixels, frame k at time t0 + step k ms.
std::vector<pxv::Frame> Frames(int n, int w, int h, const PixelFn& px, int t0 = 1000, int step = 40, int bitsPix = 16) {
    // Each header comes from CountsHeader with the frame's size, bit depth and time stamp; pixels
    // are stored row by row.
    std::vector<pxv::Frame> out;
    for (int k = 0; k < n; ++k) {
        pxv::Frame f;
        f.prm = CountsHeader(w, h, bitsPix, t0 + step * k);
        f.pixels.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f.pixels[y * w + x] = px(k, x, y);
        out.push_back(std::move(f));
    }
    return out;
}

// Values run from 0 to 59: (x*7 + y*3 + k*11) % 50 gives 0 to 49, and k % 3 adds 0, 5 or 10.
// Pixels and frames therefore differ, so sums and medians are not trivial.
WORD Mixed(int k, int x, int y) { return static_cast<WORD>((x * 7 + y * 3 + k * 11) % 50 + (k % 3) * 5); }

// The per-pixel median of frames first to first + 4 is the middle element, v[2], after sorting
// five values. frames must hold at least first + 5 entries.
std::vector<WORD> Median5Of(const std::vector<std::vector<WORD>>& frames, int first) {
    std::vector<WORD> out(frames[first].size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        WORD v[5];
        for (int k = 0; k < 5; ++k) v[k] = frames[first + k][i];
        std::sort(v, v + 5);
        out[i] = v[2];
    }
    return out;
}

// Fixture for the record writers: it loads a source record, answers the save dialog, and reads the
// written PXV back through pxv::ReadRecordFile.
class Writers : public Program {
protected:
    // Writes the frames and opens them as the current record.
    void Load(const std::vector<pxv::Frame>& frames, const std::string& name = "wr_src.pxv") {
        // The path is kept in source so tests can refer to the loaded file.
        source = TmpPath(name);
        pxtest::WriteBytes(source, pxtest::EncodeFrames(frames));
        OpenNamed(source);
        ASSERT_TRUE(MainForm->recordRead);
    }
    // A fresh output name (nothing of that name exists).
    std::string Out(const std::string& name = "wr_out.pxv") {
        const std::string p = TmpPath(name);
        // Removing the file ensures that any file found after a writer runs was made by it.
        std::filesystem::remove(p);
        return p;
    }
    // Runs a writer through its menu item with the save dialog answered and reads its file back.
    pxv::Record Save(TMenuItem* item, const std::string& out) {
        Host().ExpectSave(out);
        // ClickMenu is expected to succeed, which implies the menu item is present and enabled.
        EXPECT_TRUE(px::test::ClickMenu(item));
        return pxv::ReadRecordFile(out);
    }
    String LastSaveTitle() {
        const auto saves = Host().LogOf(TScriptedHost::Kind::Save);
        // An empty String stands for "no save dialog shown", so tests can compare titles without
        // checking the log's size.
        return saves.empty() ? String() : saves.back().title;
    }
    // The frames the pipeline shows from frame 0 on, the accumulators cleared first.
    std::vector<std::vector<WORD>> Shown() {
        TMainForm& m = *MainForm;
        // The accumulator is cleared so the frames read here start from the same zero state the
        // tests set before a writer runs.
        std::fill_n(m.greenSum.get(), kFramePixels, 0);
        std::vector<std::vector<WORD>> out;
        // Frames are read in order from 0, because the accumulating options make each shown frame
        // depend on the ones read before it.
        for (int f = 0; f < m.maxFrNum; ++f) {
            m.frNum = f;
            EXPECT_TRUE(m.ReadFrame());
            out.emplace_back(m.greenOutBuf.get(), m.greenOutBuf.get() + m.sizeXY);
        }
        return out;
    }
    // A red record held as the red channel's loader leaves it.
    void LoadRed(const std::vector<pxv::Frame>& frames) {
        TMainForm& m = *MainForm;
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // Each red frame gets its own buffer sized to its pixels, so red frames may differ in
            // size from green frames and from each other.
            m.redBuf[k].reset(new WORD[frames[k].pixels.size()]);
            std::copy(frames[k].pixels.begin(), frames[k].pixels.end(), m.redBuf[k].get());
            m.redPrm[k] = frames[k].prm;
        }
        // maxRedNum, redLoaded and the enabled UnloadRed item together mark a red record as
        // present for the composite writers.
        m.maxRedNum = static_cast<int>(frames.size());
        m.redLoaded = true;
        m.UnloadRed->Enabled = true;
        ASSERT_TRUE(m.ReadREDframe());
    }
    std::string source;
};

// A scripted host that also runs code of the test when a file dialog or a message box has been answered,
// as a user acting while the program works.
class HookHost : public TScriptedHost {
public:
    // Runs after a file dialog has been answered, with that dialog; tests use it to act while a
    // writer is waiting or working.
    std::function<void(TOpenDialog&)> afterFileDialog;
    std::function<void()> afterMessage;
    bool FileDialog(TOpenDialog& dlg) override {
        // The base host is called first, so the scripted answer is used up before the hook runs.
        const bool ok = TScriptedHost::FileDialog(dlg);
        if (afterFileDialog) afterFileDialog(dlg);
        return ok;
    }
    int Message(const TMessageRequest& req) override {
        // The hook runs after the scripted answer to the message, while the code that showed the
        // message is still in progress.
        const int r = TScriptedHost::Message(req);
        if (afterMessage) afterMessage();
        return r;
    }
};

// ---- sums and medians -------------------------------------------------------------------------------------

TEST_F(Writers, SumOfTwoOverFiveFramesWithTheCapAndTheRestLeftInTheAccumulator) {
    Start();
    const auto src =
        Frames(5, 4, 3, [](int k, int x, int y) { return x == 0 && y == 0 ? WORD(40000) : WORD(k * 10 + x + y); });
    Load(src);
    // Five frames summed in pairs give 2 output frames: 0+1 and 2+3.
    const pxv::Record r = Save(MainForm->N2fr, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as PXV Data File (AVERAGING)");
    ASSERT_EQ(r.frames.size(), 2u);
    for (int g = 0; g < 2; ++g) {
        const pxv::Frame& f = r.frames[g];
        // Exposure 80 is two source exposures of 40 ms each.
        EXPECT_EQ(f.prm.exposureMs, 80);
        // Times are rebased to the record start: frame 1 at 1040 gives 40, and frame 3 at 1120
        // gives 120.
        EXPECT_EQ(f.prm.frTimeMs, src[2 * g + 1].prm.frTimeMs - 1000) << "t1 - t0, t3 - t0";
        EXPECT_EQ(f.pixels[0], 65535) << "40,000 + 40,000 saturates";
        for (int i = 1; i < 12; ++i) EXPECT_EQ(f.pixels[i], src[2 * g].pixels[i] + src[2 * g + 1].pixels[i]) << i;
    }
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.frNum, 4);
    ASSERT_GE(m.seqSum.size(), 12u);
    // Frame 4 has no partner, so it is expected to stay alone in seqSum.
    EXPECT_EQ(m.seqSum[5], src[4].pixels[5]) << "frame 4 stays in the accumulator";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Writers, MedianOfFiveOverTwelveFramesRestoresTheTemporalMedian) {
    Start();
    // Twelve frames in groups of five give frames 0 to 4 and 5 to 9; frames 10 and 11 do not
    // complete a group.
    const auto src = Frames(12, 5, 4, Mixed);
    Load(src);
    TMainForm& m = *MainForm;
    m.tempFilterSize = 5;
    const pxv::Record r = Save(m.SaveSeqMed5, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as PXV Data File (1 of 5 frames (MEDIAN FILTER))");
    std::vector<std::vector<WORD>> raw;
    for (const auto& f : src) raw.push_back(f.pixels);
    ASSERT_EQ(r.frames.size(), 2u);
    // Each output frame takes the time stamp of the last frame of its group: frames 4 and 9.
    EXPECT_EQ(r.frames[0].prm.frTimeMs, src[4].prm.frTimeMs);
    EXPECT_EQ(r.frames[1].prm.frTimeMs, src[9].prm.frTimeMs);
    EXPECT_EQ(r.frames[0].pixels, Median5Of(raw, 0));
    EXPECT_EQ(r.frames[1].pixels, Median5Of(raw, 5));
    // tempFilterSize is expected unchanged after the median writer.
    EXPECT_EQ(m.tempFilterSize, 5);
    EXPECT_EQ(m.frNum, 12);
}

// The running average and the non-linear accumulator change the frames (and use the window's
// accumulator) in the same reads: the sums and medians written are those of the frames shown.
TEST_F(Writers, SumsAndMediansWithRunningAverageAndNonLinearAccumulatorAreThoseOfTheShownFrames) {
    Start();
    Load(Frames(10, 6, 5, Mixed));
    TMainForm& m = *MainForm;
    m.RunningAverage->Checked = true;
    m.NLAccumulator->Checked = true;
    // The reference frames are read with the same options checked that the writers will use.
    const auto shown = Shown();
    const pxv::Record sums = Save(m.N2fr, Out());
    ASSERT_EQ(sums.frames.size(), 5u);
    for (int g = 0; g < 5; ++g)
        for (std::size_t i = 0; i < shown[0].size(); ++i)
            ASSERT_EQ(sums.frames[g].pixels[i], shown[2 * g][i] + shown[2 * g + 1][i]) << g << " " << i;

    // The accumulator is cleared again so the median writer starts from the state that Shown
    // started from.
    std::fill_n(m.greenSum.get(), kFramePixels, 0);
    const pxv::Record medians = Save(m.SaveSeqMed5, Out());
    ASSERT_EQ(medians.frames.size(), 2u);
    EXPECT_EQ(medians.frames[0].pixels, Median5Of(shown, 0));
    EXPECT_EQ(medians.frames[1].pixels, Median5Of(shown, 5));
}

// ---- part and thin-out ---------------------------------------------------------------------------------------

TEST_F(Writers, PartAndThinOutEntriesAndRefusals) {
    Start();
    const auto src = Frames(20, 2, 2, Mixed);
    Load(src);
    TMainForm& m = *MainForm;
    struct Case {
        const char* what;
        TMenuItem* item;
        std::vector<String> inputs;
        String refusal;            // empty: written
        std::vector<int> frames;   // source frames written
        // frNumAfter, fromFrame and oneFrameOf are the window state expected after the case.
        // fromFrame and oneFrameOf carry over from one case to the next.
        int frNumAfter, fromFrame, oneFrameOf;
    };
    const std::vector<Case> cases = {
        {"part, whole record", m.SavePartOfSeq, {"0", "20"}, "", {}, 0, 0, 2},
        {"part, not a number is 0", m.SavePartOfSeq, {"x7", "3"}, "", {0, 1, 2, 3}, 0, 0, 2},
        {"part, first = maxFrNum", m.SavePartOfSeq, {"20", "20"}, "First Frame Out of Range", {}, 0, 0, 2},
        {"part, last = first", m.SavePartOfSeq, {"5", "5"}, "Last Frame Out of Range", {}, 0, 0, 2},
        {"part, last past the end", m.SavePartOfSeq, {"17", "21"}, "Last Frame Out of Range", {}, 0, 0, 2},
        {"thin-out 3 of 4", m.ThinOutRec, {"3", "4"}, "", {3, 7, 11, 15, 19}, 19, 3, 4},
        {"thin-out first refused, kept", m.ThinOutRec, {"19"}, "First Frame is Out of Range", {}, 19, 19, 4},
        {"thin-out step refused", m.ThinOutRec, {"3", "17"}, "One Frame Of N value is Out of Range", {}, 19, 3, 4},
        {"thin-out largest step", m.ThinOutRec, {"2", "17"}, "", {2, 19}, 19, 2, 17},
    };
    for (const Case& c : cases) {
        std::vector<int> expect = c.frames;
        if (c.refusal.empty() && expect.empty())
            for (int k = 0; k < 20; ++k) expect.push_back(k);
        // The log is cleared so Messages() and the logs hold only this case's dialogs.
        Host().Clear();
        for (const String& in : c.inputs) Host().ExpectInput(in);
        const std::string out = Out();
        if (c.refusal.empty()) Host().ExpectSave(out);
        else Host().ExpectMessage(c.refusal);
        ASSERT_TRUE(px::test::ClickMenu(c.item)) << c.what;
        EXPECT_EQ(Messages(), c.refusal.empty() ? std::vector<String>{} : std::vector<String>{c.refusal}) << c.what;
        EXPECT_EQ(m.fromFrame, c.fromFrame) << c.what;
        EXPECT_EQ(m.oneFrameOf, c.oneFrameOf) << c.what;
        if (!c.refusal.empty()) {
            EXPECT_FALSE(std::filesystem::exists(out)) << c.what;
            continue;
        }
        EXPECT_EQ(m.frNum, c.frNumAfter) << c.what;
        const pxv::Record r = pxv::ReadRecordFile(out);
        ASSERT_EQ(r.frames.size(), expect.size()) << c.what;
        for (std::size_t i = 0; i < expect.size(); ++i) {
            EXPECT_EQ(r.frames[i].pixels, src[expect[i]].pixels) << c.what << " " << i;
            // Time stamps are rebased to the first written frame, 40 ms apart in the source.
            EXPECT_EQ(r.frames[i].prm.frTimeMs, 40 * (expect[i] - expect[0])) << c.what << " " << i;
        }
    }
    // What the dialogs show: 0 and maxFrNum for the part; the remembered (also refused) first frame.
    Host().Clear();
    Host().ExpectInput("0").ExpectInput("20").ExpectSaveCancel();
    m.SavePartOfSeqClick(nullptr);
    Host().ExpectInput("19").ExpectMessage("First Frame is Out of Range");
    m.ThinOutRecClick(nullptr);
    Host().ExpectInput("1").ExpectInputCancel();
    m.ThinOutRecClick(nullptr);
    const auto asked = Host().LogOf(TScriptedHost::Kind::Input);
    // Five prompts in all: two for the part, one for the refused thin-out, then the first frame
    // and the cancelled step of the last thin-out.
    ASSERT_EQ(asked.size(), 5u);
    EXPECT_EQ(asked[0].title, "Save Part of Record");
    EXPECT_EQ(asked[0].text, "Save From Frame N=");
    EXPECT_EQ(asked[0].fileName, "0");
    EXPECT_EQ(asked[1].text, "Save To Frame N=");
    EXPECT_EQ(asked[1].fileName, "20");
    EXPECT_EQ(asked[3].title, "Save Thin Out Record");
    // The second thin-out is expected to offer 19, the first frame the previous call refused.
    EXPECT_EQ(asked[3].fileName, "19");
    EXPECT_EQ(asked[4].text, "Save One Frame Of N frames=");
    // The step prompt is expected to offer 17, kept from the last thin-out that was written.
    EXPECT_EQ(asked[4].fileName, "17");
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Save).at(0).title, "Save Part of Record as PXV Data File");
}

// ---- binning, expansion, 2 x 2 mean -------------------------------------------------------------------------

TEST_F(Writers, ThreeByThreeBinningOf512Frames) {
    Start();
    // Only the top-left 3 x 3 block of frame 0 is 7,000; every other pixel is 1.
    auto src = Frames(2, 512, 512, [](int k, int x, int y) { return x < 3 && y < 3 && k == 0 ? WORD(7000) : WORD(1); });
    for (auto& f : src) {
        f.prm.left = 10;
        f.prm.top = 20;
        f.prm.bin = 100;
    }
    Load(src);
    TMainForm& m = *MainForm;
    m.dr_rect = true;
    m.area = TRect(5, 5, 50, 50);
    const pxv::Record r = Save(m.bin3X3, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as PXV Data File (WITH BINNING)");
    ASSERT_EQ(r.frames.size(), 2u);
    const PRM& h = r.frames[0].prm;
    // 512 / 3 leaves 170 whole blocks; the last two rows and columns are dropped.
    EXPECT_EQ(h.width, 170);
    EXPECT_EQ(h.height, 170);
    EXPECT_EQ(h.frSize, 170 * 170);
    // The frame position is divided by the bin factor: 10 / 3 = 3 and 20 / 3 = 6.
    EXPECT_EQ(h.left, 3);
    EXPECT_EQ(h.top, 6);
    // The bin factor 100 x 3 = 300 is expected in the header's bin field wrapped to 300 % 256 =
    // 44.
    EXPECT_EQ(h.bin, 300 % 256);
    EXPECT_FLOAT_EQ(h.X_nm_pix, 300.0f);
    // Nine pixels of 7,000 sum to 63,000, expected capped at 60,000. A block of nine 1s gives 9.
    EXPECT_EQ(r.frames[0].pixels[0], 60000) << "63,000 capped";
    EXPECT_EQ(r.frames[0].pixels[1], 9);
    EXPECT_EQ(r.frames[1].pixels[0], 9);
    EXPECT_FALSE(m.dr_rect) << "the region is given up";
    EXPECT_EQ(m.frNum, 2);
    // The window keeps the source geometry after binning.
    EXPECT_EQ(m.sizeX, 512);
}

TEST_F(Writers, ExpansionKeepsItsGeometryUntilTheNextFrameStep) {
    Start();
    const auto src = Frames(2, 100, 80, Mixed);
    Load(src);
    TMainForm& m = *MainForm;
    const pxv::Record r = Save(m.Rev3x3bin, Out());
    ASSERT_EQ(r.frames.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(r.frames[k].prm.width, 300);
        EXPECT_EQ(r.frames[k].prm.height, 240);
        EXPECT_FLOAT_EQ(r.frames[k].prm.Y_nm_pix, 100.0f / 3);
        for (int i : {0, 1, 2, 3, 301, 300 * 239 + 299})
            EXPECT_EQ(r.frames[k].pixels[i], src[k].pixels[(i / 300 / 3) * 100 + (i % 300) / 3]) << i;
    }
    // The window shows the expanded 300 x 240 geometry until the next frame step reads a source
    // frame.
    EXPECT_EQ(m.sizeX, 300);
    EXPECT_EQ(m.sizeY, 240);
    m.NextFrClick(nullptr);
    EXPECT_EQ(m.sizeX, 100);
    EXPECT_EQ(m.sizeY, 80);
}

TEST_F(Writers, ExpansionRefusedWhenTheLargestFrameDoesNotFit) {
    Start();
    auto src = Frames(1, 100, 100, Mixed);
    auto big = Frames(1, 800, 700, Mixed);
    src.push_back(big[0]);
    Load(src);
    Host().ExpectMessage("Too big frame for 3X3 expansion");
    // The 800 x 700 frame would grow to 2,400 x 2,100; the refusal comes before any save dialog.
    EXPECT_TRUE(px::test::ClickMenu(MainForm->Rev3x3bin));
    EXPECT_TRUE(Host().LogOf(TScriptedHost::Kind::Save).empty());
}

TEST_F(Writers, TwoByTwoMeanOfNonZeroPixelsAndMirroringInTheWrittenGeometry) {
    Start();
    // Blocks (0, 0, 6, 9), (0, 0, 0, 0), (1, 2, 3, 4) and an odd column left out.
    const WORD px[2][7] = {{0, 6, 0, 0, 1, 2, 99}, {0, 9, 0, 0, 3, 4, 99}};
    auto src = Frames(1, 7, 2, [&](int, int x, int y) { return px[y][x]; });
    src[0].prm.left = 8;
    Load(src);
    TMainForm& m = *MainForm;
    pxv::Record r = Save(m.AverBin2x2, Out());
    ASSERT_EQ(r.frames.size(), 1u);
    // The blocks give (6 + 9) / 2 = 7 as the mean of the non-zero pixels, 0 for the all-zero
    // block, and (1+2+3+4) / 4 = 2. Column 6 is dropped.
    EXPECT_EQ(r.frames[0].pixels, (std::vector<WORD>{7, 0, 2}));
    EXPECT_EQ(r.frames[0].prm.width, 3);
    EXPECT_EQ(r.frames[0].prm.height, 1);
    // The left offset is halved: 8 / 2 = 4.
    EXPECT_EQ(r.frames[0].prm.left, 4);
    EXPECT_EQ(r.frames[0].prm.bin, 2);
    EXPECT_EQ(m.frNum, 1);

    m.MirrorLeftRight->Checked = true;
    r = Save(m.bin2X2, Out());
    ASSERT_EQ(r.frames.size(), 1u);
    // The plain 2 x 2 sums are 15, 0, 10 in source order; mirroring the binned row gives 10, 0,
    // 15.
    EXPECT_EQ(r.frames[0].pixels, (std::vector<WORD>{10, 0, 15})) << "the binned row mirrored, not the source's";
}

TEST_F(Writers, RecordMixingFrameSizesThroughTheBinningWriters) {
    Start();
    auto src = Frames(1, 100, 100, Mixed);
    const auto big = Frames(2, 200, 200, Mixed);
    src.push_back(big[1]);
    // The record holds frames of 100, 200 and 100 pixels square, so each frame's output size must
    // follow its own source.
    src.push_back(Frames(3, 100, 100, Mixed)[2]);
    Load(src);
    TMainForm& m = *MainForm;
    struct Case {
        TMenuItem* item;
        int num, den;   // output size: source size x num / den
    };
    for (const Case& c :
         {Case{m.bin2X2, 1, 2}, Case{m.bin5X5, 1, 5}, Case{m.AverBin2x2, 1, 2}, Case{m.Rev3x3bin, 3, 1}}) {
        const pxv::Record r = Save(c.item, Out());
        ASSERT_EQ(r.frames.size(), 3u) << c.item->PlainCaption();
        for (int k = 0; k < 3; ++k) {
            const int w = src[k].prm.width * c.num / c.den;
            EXPECT_EQ(r.frames[k].prm.width, w) << c.item->PlainCaption() << " " << k;
            // Frames are square, so frSize is the width squared.
            EXPECT_EQ(r.frames[k].prm.frSize, w * w) << c.item->PlainCaption() << " " << k;
        }
        // The last block of the large frame, computed from the source.
        const auto& f = src[1].pixels;
        const std::vector<WORD>& out = r.frames[1].pixels;
        if (c.item == m.bin5X5) {
            int s = 0;
            for (int y = 195; y < 200; ++y)
                for (int x = 195; x < 200; ++x) s += f[y * 200 + x];
            // The last 5 x 5 block of the 200-pixel frame covers rows and columns 195 to 199; its
            // sum must be the last output pixel.
            EXPECT_EQ(out.back(), s);
        } else if (c.item == m.Rev3x3bin) {
            // Expansion copies each source pixel, so the last output pixel equals the last source
            // pixel.
            EXPECT_EQ(out.back(), f.back());
        }
    }
}

// ---- threshold, inverse, drift and shift ---------------------------------------------------------------------

TEST_F(Writers, ThresholdAndInverseIntensity) {
    Start();
    const WORD px[4] = {0, 255, 5, 6};
    Load(Frames(
        2, 4, 1, [&](int, int x, int) { return px[x]; }, 1000, 40, 8));
    TMainForm& m = *MainForm;
    ASSERT_EQ(m.palSize, 256);
    m.thresh = 5;
    pxv::Record r = Save(m.SaveSeqThresh, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as PXV Data File (THRESHOLD)");
    ASSERT_EQ(r.frames.size(), 2u);
    // With thresh 5, each value loses 5 and is floored at 0: 0 gives 0, 255 gives 250, 5 gives 0,
    // 6 gives 1.
    EXPECT_EQ(r.frames[1].pixels, (std::vector<WORD>{0, 250, 0, 1}));
    EXPECT_EQ(m.frNum, 2);
    r = Save(m.RecInverseIntens, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as PXV Data File (Inverse Intensity)");
    ASSERT_EQ(r.frames.size(), 2u);
    // Each value is subtracted from palSize 256: 0 gives 256, 255 gives 1, 5 gives 251, 6 gives
    // 250.
    EXPECT_EQ(r.frames[0].pixels, (std::vector<WORD>{256, 1, 251, 250}));
}

TEST_F(Writers, DriftCorrectedRecordAndShiftImageInBothBuilds) {
    for (int variant : {0, 1}) {
        // Variant selects the build; each pass starts fresh and destroys the forms at the end.
        Start({}, variant);
        auto src = Frames(3, 8, 6, Mixed);
        for (auto& f : src) f.prm.X_nm_pix = 500.0f;   // a drift of 0.5 µm is one pixel exactly
        Load(src);
        TMainForm& m = *MainForm;
        m.Smoothing->Checked = true;   // the processed frames are written
        // The frames are read with smoothing before the writer runs, as the reference for a drift
        // of zero.
        const auto shown = Shown();
        m.shiftX = 0.25;
        m.shiftY = -1.5;
        pxv::Record r = Save(m.DriftCorrectedRec, Out());
        EXPECT_EQ(LastSaveTitle(), "Save Record as PXV Data File (Stage Drift Corrected)");
        ASSERT_EQ(r.frames.size(), 3u);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(r.frames[k].pixels, shown[k]) << "all-zero drift, build " << variant;
        // The writer must give back the window's own shift values.
        EXPECT_EQ(m.shiftX, 0.25);
        EXPECT_EQ(m.shiftY, -1.5);
        EXPECT_EQ(m.frNum, 3);
        // 0.5 µm of drift left in frame 1 at 500 nm per pixel: the picture moves one pixel right.
        SpotForm->corrX[1] = -0.5f;
        r = Save(m.DriftCorrectedRec, Out());
        ASSERT_EQ(r.frames.size(), 3u);
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(r.frames[1].pixels[y * 8], 0) << variant;
            for (int x = 1; x < 8; ++x) EXPECT_EQ(r.frames[1].pixels[y * 8 + x], shown[1][y * 8 + x - 1]) << variant;
        }
        // The correction is reset so later reads are not shifted.
        SpotForm->corrX[1] = 0;

        // Half a pixel: the mean of x - 1 and x; column 0 is 0, or half its value in the finer resampling.
        m.frNum = 0;
        ASSERT_TRUE(m.ReadFrame());
        const std::vector<WORD> in(m.greenOutBuf.get(), m.greenOutBuf.get() + 48);
        m.shiftX = 0.5;
        m.shiftY = 0.0;
        // A shift of 0.5 turns each pixel into the mean of x - 1 and x. The two builds differ only
        // in column 0.
        m.ShiftImage();
        for (int y = 0; y < 6; ++y) {
            EXPECT_EQ(m.greenOutBuf[y * 8], variant == 0 ? 0 : in[y * 8] / 2) << variant;
            for (int x = 1; x < 8; ++x)
                EXPECT_EQ(m.greenOutBuf[y * 8 + x], (in[y * 8 + x - 1] + in[y * 8 + x]) / 2) << variant;
        }
        DestroyPixolanForms();
    }
}

// ---- composites -----------------------------------------------------------------------------------------------

TEST_F(Writers, GreenRedSideBySideAndTopDown) {
    Start();
    const auto green = Frames(2, 3, 2, [](int k, int x, int y) { return WORD(100 * k + 10 * y + x); });
    Load(green);
    TMainForm& m = *MainForm;
    LoadRed(Frames(2, 2, 2, [](int k, int x, int y) { return WORD(1000 + 100 * k + 10 * y + x); }));
    pxv::Record r = Save(m.SideBySideGreenRed, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as Green-Red PXV Data File (Side by Side)");
    ASSERT_EQ(r.frames.size(), 2u);
    // Side by side, each green row of 3 is followed by a red row of 2, so the width is 5 and the
    // height stays 2.
    EXPECT_EQ(r.frames[1].prm.width, 5);
    EXPECT_EQ(r.frames[1].prm.height, 2);
    EXPECT_EQ(r.frames[1].pixels, (std::vector<WORD>{100, 101, 102, 1100, 1101, 110, 111, 112, 1110, 1111}));
    EXPECT_EQ(m.frNum, 2);

    // Top-down needs equal row lengths: refused here, then written with a red record of 3 columns.
    Host().ExpectMessage("No Red Data or X sizes do not match, Abort");
    // A red row of 2 against a green row of 3 is refused before any save dialog.
    m.TopDownGreenRedClick(nullptr);
    m.frNum = 0;
    LoadRed(Frames(2, 3, 1, [](int k, int x, int) { return WORD(1000 + 100 * k + x); }));
    r = Save(m.TopDownGreenRed, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Record as Green-Red PXV Data File (Top-Down)");
    ASSERT_EQ(r.frames.size(), 2u);
    // Top-down stacks 2 green rows over 1 red row, giving a height of 3.
    EXPECT_EQ(r.frames[0].prm.height, 3);
    EXPECT_EQ(r.frames[0].pixels, (std::vector<WORD>{0, 1, 2, 10, 11, 12, 1000, 1001, 1002}));
}

TEST_F(Writers, SideBySideRefusalsAlsoForALaterFrame) {
    Start();
    Load(Frames(3, 4, 3, Mixed));
    TMainForm& m = *MainForm;
    const String refusal = "No Red Data or Y sizes do not match, Abort";
    Host().ExpectMessage(refusal);
    // Refused when there is no red record; next when the red record has a different row count.
    m.SideBySideGreenRedClick(nullptr);   // no red record
    LoadRed(Frames(3, 4, 2, Mixed));      // one row short
    Host().ExpectMessage(refusal);
    m.SideBySideGreenRedClick(nullptr);
    EXPECT_TRUE(Host().LogOf(TScriptedHost::Kind::Save).empty());

    // Red frame 1 of another size: found when that frame comes, nothing replaces the existing file.
    // While the writer runs, frame steps are ignored and the "File" menu is disabled.
    auto red = Frames(3, 4, 3, Mixed);
    // Only red frame 1 differs, 5 x 2, so the mismatch is found only when the writer reaches that
    // frame.
    red[1] = Frames(1, 5, 2, Mixed)[0];
    m.frNum = 0;
    LoadRed(red);
    const std::string out = Out();
    // The old three bytes must survive the stopped writer.
    pxtest::WriteBytes(out, {1, 2, 3});
    auto* host = new HookHost;
    bool fileMenuDuring = true;
    int frameAfterStep = -1;
    // Runs while the refusal is on screen: it records the File menu state and tries a frame step
    // in the middle of the writer.
    host->afterMessage = [&] {
        fileMenuDuring = m.File->Enabled;
        m.NextFrClick(nullptr);
        frameAfterStep = m.frNum;
    };
    // SetDialogHost returns the previous host, which is put back once the call is done.
    auto previous = SetDialogHost(std::unique_ptr<TDialogHost>(host));
    host->ExpectSave(out).ExpectMessage(refusal);
    m.SideBySideGreenRedClick(nullptr);
    // Pending() of 0 shows that both scripted answers were used.
    EXPECT_EQ(host->Pending(), 0u);
    SetDialogHost(std::move(previous));
    EXPECT_EQ(pxtest::ReadBytes(out), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(fileMenuDuring);
    // frNum stays 1, the frame where the writer stopped, so the step attempted during the writer
    // was ignored.
    EXPECT_EQ(frameAfterStep, 1);
    EXPECT_TRUE(m.File->Enabled);
}

// ---- fuse -----------------------------------------------------------------------------------------------------

TEST_F(Writers, FuseRunsTimesOnWithBlankFramesSkipsWhatCannotBeOpenedAndMayOverwriteAnInput) {
    Start();
    // A has ten frames from 0 to 900 ms, 100 ms apart, each with an exposure of 50.
    auto a = Frames(10, 4, 3, Mixed, 0, 100);   // last frame at 900 ms
    for (auto& f : a) f.prm.exposureMs = 50;
    const auto b = Frames(
        3, 5, 2, [](int k, int x, int y) { return WORD(k + x + y + 1); }, 0, 100);
    const std::string pathA = TmpPath("wr_fuseA.pxv"), pathB = TmpPath("wr_fuseB.pxv");
    pxtest::WriteBytes(pathA, pxtest::EncodeFrames(a));
    pxtest::WriteBytes(pathB, pxtest::EncodeFrames(b));
    Load(a, "wr_fuseA.pxv");
    TMainForm& m = *MainForm;

    // Without blank frames: B's first frame at 901.
    m.AddBlankFrame->Checked = false;
    std::string out = Out();
    Host().ExpectOpenMany({pathA, pathB}).ExpectSave(out);
    ASSERT_TRUE(px::test::ClickMenu(m.FuseRecords));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).at(0).title,
              "Select group of ''PXV'' files to save as one PXV file");
    EXPECT_EQ(LastSaveTitle(), "Save selected files as one PXV Data File");
    EXPECT_FALSE(m.OpenDialog->Options.Contains(ofAllowMultiSelect));
    pxv::Record r = pxv::ReadRecordFile(out);
    ASSERT_EQ(r.frames.size(), 13u);
    EXPECT_EQ(r.frames[9].prm.frTimeMs, 900);
    // Without blank frames, B's first frame follows A's last at 900 + 1 = 901, and B's frame 2 is
    // at 1101.
    EXPECT_EQ(r.frames[10].prm.frTimeMs, 901);
    EXPECT_EQ(r.frames[12].prm.frTimeMs, 1101);
    EXPECT_EQ(r.frames[10].pixels, b[0].pixels);
    EXPECT_EQ(Host().SleptMs(), 1000u) << "\"Done\" for one second";
    EXPECT_TRUE(m.File->Enabled);
    // Fusing leaves the last input loaded, with its 3 frames and frNum 3.
    EXPECT_EQ(m.filename, pathB) << "the last record stays loaded";
    EXPECT_EQ(m.maxFrNum, 3);
    EXPECT_EQ(m.frNum, 3);

    // With blank frames, and a record between that cannot be opened: left out, not written twice.
    m.AddBlankFrame->Checked = true;
    Host().Clear();
    Host()
        .ExpectOpenMany({pathA, TmpPath("wr_missing.pxv"), pathB})
        .ExpectSave(out)
        .ExpectMessage("Can not open data file");
    ASSERT_TRUE(px::test::ClickMenu(m.FuseRecords));
    r = pxv::ReadRecordFile(out);
    // 15 frames: A's 10, two blank frames, and B's 3. The blanks use A's 4 x 3 geometry, so they
    // are 12 zeros.
    ASSERT_EQ(r.frames.size(), 15u);
    EXPECT_EQ(r.frames[10].prm.frTimeMs, 951);
    EXPECT_EQ(r.frames[11].prm.frTimeMs, 1001);
    EXPECT_EQ(r.frames[12].prm.frTimeMs, 1001);
    EXPECT_EQ(r.frames[11].pixels, std::vector<WORD>(12, 0)) << "blank frames in the previous record's geometry";
    EXPECT_EQ(r.frames[12].pixels, b[0].pixels);

    // The output chosen as one of the inputs: that input is read whole before it is replaced.
    m.AddBlankFrame->Checked = false;
    Host().Clear();
    // The output is A itself, so A has to be read in full before it is replaced; its ten frames
    // must come through unchanged.
    Host().ExpectOpenMany({pathA, pathB}).ExpectSave(pathA);
    ASSERT_TRUE(px::test::ClickMenu(m.FuseRecords));
    r = pxv::ReadRecordFile(pathA);
    ASSERT_EQ(r.frames.size(), 13u);
    for (int k = 0; k < 10; ++k) EXPECT_EQ(r.frames[k].pixels, a[k].pixels) << k;
}

TEST_F(Writers, FuseStopsBetweenRecordsOnEsc) {
    Start();
    const std::string pathA = TmpPath("wr_escA.pxv"), pathB = TmpPath("wr_escB.pxv");
    const auto a = Frames(3, 4, 3, Mixed);
    pxtest::WriteBytes(pathA, pxtest::EncodeFrames(a));
    pxtest::WriteBytes(pathB, pxtest::EncodeFrames(Frames(2, 4, 3, Mixed)));
    Load(a);
    auto* host = new HookHost;
    // Esc is pressed as soon as the save dialog is answered, so the stop is expected after the
    // first record.
    host->afterFileDialog = [](TOpenDialog& dlg) {
        if (dlg.IsSaveDialog()) px::test::PressKey(MainForm, VK_ESCAPE);
    };
    auto previous = SetDialogHost(std::unique_ptr<TDialogHost>(host));
    const std::string out = Out();
    host->ExpectOpenMany({pathA, pathB}).ExpectSave(out);
    MainForm->FuseRecordsClick(nullptr);
    EXPECT_EQ(host->Pending(), 0u);
    EXPECT_EQ(host->SleptMs(), 1000u) << "\"Done\"";
    SetDialogHost(std::move(previous));
    const pxv::Record r = pxv::ReadRecordFile(out);
    // Only A's three frames are written, and they are kept.
    EXPECT_EQ(r.frames.size(), 3u) << "the first record only; what was written is kept";
    EXPECT_EQ(MainForm->filename, pathA);
}

// ---- profile writers ------------------------------------------------------------------------------------------

TEST_F(Writers, ProfileStripOfEveryFrame) {
    Start();
    Load(Frames(3, 8, 8, Mixed));
    TMainForm& m = *MainForm;
    // A profile 4 points long and 3 pixels wide on a horizontal line; 0.1 µm per pixel is 100 nm.
    m.profLen = 4;
    m.profWidth = 3;
    m.line = TRect(2, 5, 6, 5);
    m.profScaleUmPix = 0.1;
    const pxv::Record r = Save(m.SaveProfileFile, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Profile as PXV Data File");
    ASSERT_EQ(r.frames.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        const auto& f = r.frames[k];
        EXPECT_EQ(f.prm.width, 4);
        EXPECT_EQ(f.prm.height, 3);
        EXPECT_EQ(f.prm.left, 2);
        EXPECT_EQ(f.prm.top, 5);
        EXPECT_FLOAT_EQ(f.prm.X_nm_pix, 100.0f);
        EXPECT_FLOAT_EQ(f.prm.Y_nm_pix, 100.0f);
        // Each frame's own band: point i of band row j is pixel (1 + i, 3 + j).
        std::vector<WORD> band;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i) band.push_back(m.greenBuf[k][(3 + j) * 8 + 1 + i]);
        EXPECT_EQ(f.pixels, band) << k;
    }
    // Frame 2 keeps its source time, 1000 + 2 x 40.
    EXPECT_EQ(r.frames[2].prm.frTimeMs, 1080);
    // kymoLength counts the strips stacked, one per frame. saveKymograph is expected to be
    // cleared.
    EXPECT_EQ(m.kymoLength, 3);
    EXPECT_FALSE(m.saveKymograph);
    EXPECT_EQ(m.frNum, 3);
    EXPECT_EQ(String(m.SaveProfileFile->Caption), "Profile as PXV seq");

    Host().ExpectMessage("Profile is too narrow (1 pixel) for saving as PXV");
    // A width of 1 is refused with its own message.
    m.profWidth = 1;
    m.SaveProfileFileClick(nullptr);
    // No profile at all: frames without pixels would not be readable.
    Host().ExpectMessage("Draw Profile first");
    m.profWidth = 3;
    // A profLen of 0 gives "Draw Profile first", even with a valid width.
    m.profLen = 0;
    m.SaveProfileFileClick(nullptr);
}

TEST_F(Writers, ProfileStripStackCappedWhileEveryStripIsWritten) {
    Start();
    Load(Frames(60, 4, 4, Mixed));
    TMainForm& m = *MainForm;
    m.profLen = 2000;
    m.profWidth = 50;   // 100,000 pixels a strip: 50 fit into the stack
    m.profScaleUmPix = 0.1;
    // pBuf is filled with 7s for a whole strip, 2,000 x 50 = 100,000 values.
    std::fill_n(m.pBuf.get(), 100000, WORD{7});
    const pxv::Record r = Save(m.SaveProfileFile, Out());
    EXPECT_EQ(r.frames.size(), 60u);
    // The stack stops at 50 strips, but all 60 frames are written and no message is shown.
    EXPECT_EQ(m.kymoLength, 50);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(Writers, SecondBuildProfileStripNeedsADrawnProfileAndHasNoKymographProfile) {
    Start({}, 1);
    Load(Frames(2, 8, 8, Mixed));
    TMainForm& m = *MainForm;
    EXPECT_EQ(String(m.SaveProfileFile->Caption), "Profile as PXV");
    // The second build has no kymograph profile item at all.
    EXPECT_EQ(m.SaveProfilefromKymo1, nullptr);
    m.profLen = 4;
    m.profWidth = 3;
    Host().ExpectMessage("Draw Profile first");
    // A profile length without a drawn line is refused.
    m.SaveProfileFileClick(nullptr);
}

TEST_F(Writers, KymographProfileTakesRowsBelowTheLine) {
    Start();
    // Pixel (x, y) is 10y + x + 1; only frame 1 has a 33 ms exposure, so the header shows which
    // frame was used.
    auto src = Frames(2, 10, 8, [](int, int x, int y) { return WORD(10 * y + x + 1); });
    src[1].prm.exposureMs = 33;
    Load(src);
    TMainForm& m = *MainForm;
    m.NextFrClick(nullptr);
    ASSERT_EQ(m.frNum, 1);
    m.profWidth = 1;
    m.profLen = 4;
    Host().ExpectMessage("Draw Profile first");
    // profLen 4 is refused as no profile.
    m.SaveProfilefromKymo1Click(nullptr);
    m.profLen = 5;
    m.profWidth = 2;
    // With profLen 5, a width of 2 is refused as too thick.
    Host().ExpectMessage("Profile is too Thick");
    m.SaveProfilefromKymo1Click(nullptr);

    // A line drawn leftwards from column 7 of row 3: its 5 points run past the row's end.
    m.profWidth = 1;
    m.line = TRect(7, 3, 2, 3);
    const pxv::Record r = Save(m.SaveProfilefromKymo1, Out());
    EXPECT_EQ(LastSaveTitle(), "Save Profile along Kymograph");
    ASSERT_EQ(r.frames.size(), 3u);   // rows 3, 4, 5 of 8
    for (int i = 0; i < 3; ++i) {
        const pxv::Frame& f = r.frames[i];
        // 27 x 15 frames: the 5 points become 3 x 3 blocks, 15 wide, placed at x 6 to 20 and y 6
        // to 8, with zeros around them.
        EXPECT_EQ(f.prm.width, 27);
        EXPECT_EQ(f.prm.height, 15);
        EXPECT_EQ(f.prm.frTimeMs, 100 * i);
        EXPECT_EQ(f.prm.exposureMs, 33);
        EXPECT_EQ(f.prm.left, 7);
        EXPECT_EQ(f.prm.top, 3);
        const int row = 3 + i;
        // Starting at column 7, the points are 10*row + 8, +9, +10, then 0, 0 for columns 10 and
        // 11 past the row's end.
        const WORD points[5] = {WORD(10 * row + 8), WORD(10 * row + 9), WORD(10 * row + 10), 0, 0};
        for (int y = 0; y < 15; ++y)
            for (int x = 0; x < 27; ++x) {
                const bool band = y >= 6 && y <= 8 && x >= 6 && x < 21;
                ASSERT_EQ(f.pixels[y * 27 + x], band ? points[(x - 6) / 3] : 0) << i << ": " << x << "," << y;
            }
    }
    // The writer must leave the window on frame 1.
    EXPECT_EQ(m.frNum, 1);
}

// ---- failures -------------------------------------------------------------------------------------------------

TEST_F(Writers, FailuresStopTheWriterAndLeaveAnExistingFileIntact) {
    Start();
    Load(Frames(20, 64, 64, Mixed));
    TMainForm& m = *MainForm;
    const std::string out = Out("wr_fail.pxv");
    const std::vector<std::uint8_t> old{9, 8, 7, 6};
    // Counts files in the output's folder whose names start with that prefix; after each failure
    // none may be left.
    auto leftovers = [&] {
        int n = 0;
        for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(out).parent_path()))
            if (e.path().filename().string().rfind(".px23_wr_fail.pxv.", 0) == 0) ++n;
        return n;
    };

    // A full disk: writes beyond 50 kB fail.
    pxtest::WriteBytes(out, old);
    // With SIGXFSZ ignored, a write past RLIMIT_FSIZE fails with an error instead of ending the
    // process.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit keep{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &keep), 0);
    rlimit small = keep;
    small.rlim_cur = 50000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    Host().ExpectSave(out).ExpectMessage("File write ERROR");
    m.SaveSeqThreshClick(nullptr);
    // The original limit is restored before any later file is written.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &keep), 0);
    EXPECT_EQ(pxtest::ReadBytes(out), old);
    EXPECT_EQ(leftovers(), 0);

    // A frame the pipeline refuses is not written with the previous frame's pixels: the writer stops.
    const PRM keepHeader = m.prm[7];
    // A width of 1000 makes the pipeline refuse frame 7. The writer has to stop instead of writing
    // that frame with the pixels of frame 6.
    m.prm[7].width = 1000;
    Host().ExpectSave(out).ExpectMessage("Too large frame size");
    m.SaveSeqThreshClick(nullptr);
    EXPECT_EQ(pxtest::ReadBytes(out), old);
    EXPECT_EQ(leftovers(), 0);
    m.prm[7] = keepHeader;

    // An output that cannot be made.
    const std::string folder = Out("wr_folder.pxv");
    // A folder under the output's name cannot be opened as a file; it must still be a folder
    // afterwards.
    std::filesystem::create_directory(folder);
    Host().ExpectSave(folder).ExpectMessage("File open ERROR");
    m.SaveSeqThreshClick(nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

}   // namespace
