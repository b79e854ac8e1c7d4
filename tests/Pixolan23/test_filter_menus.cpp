// The filter, mask and Edit menus of the main window: radio groups and caption summaries, the
// switches reaching the frame pipeline, SD imaging's allocation, mask loading and unloading,
// "Accumulate" and ghost correlation.
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "PixolanTestSupport.h"
#include "filtering/Accumulate.h"
#include "filtering/Filters.h"

using pxtest::CountsHeader;
using pxtest::Program;

namespace {

class FilterMenus : public Program {
protected:
    TMainForm& M() { return *MainForm; }
    // Click reports whether the menu click went through; most tests assert it, and the SD test
    // expects false once the item is disabled.
    bool Click(TMenuItem* it) { return px::test::ClickMenu(it); }
};

// A checked item clicked again unchecks and leaves no other item of its group checked. Median
// items set tempFilterSize to 3, 5 or 7, and the running items set it to 0. The (-PrevFr) and
// (NLA) marks sit outside the group and keep a fixed order after the filter mark, whatever the
// click order.
TEST_F(FilterMenus, TempFilterRadioGroupAndCaption) {
    Start();
    TMainForm& m = M();
    EXPECT_EQ(m.Med->Caption(), "TempFilter");
    const struct {
        TMenuItem* item;
        const char* caption;
        int size;
    } steps[] = {
        {m.By5frames, "TempFilter(Med5)", 5},
        {m.RunningSum, "TempFilter(Sum3)", 0},   // the median is unchecked by the radio group
        {m.RunningSum, "TempFilter", 0},         // unchecking checks nothing
        {m.By3frames, "TempFilter(Med3)", 3},
        {m.By3frames, "TempFilter", 0},
        {m.By7frames, "TempFilter(Med7)", 7},
        {m.By5frames, "TempFilter(Med5)", 5},
        {m.NLAccumulator, "TempFilter(Med5)(NLA)", 5},
        {m.SubtrPrevFrame, "TempFilter(Med5)(-PrevFr)(NLA)", 5},
        {m.RunningAverage, "TempFilter(Aver3)(-PrevFr)(NLA)", 0},
    };
    for (const auto& s : steps) {
        // Each failure is labelled with the caption of the item that was clicked in that step.
        SCOPED_TRACE(s.item->PlainCaption());
        ASSERT_TRUE(Click(s.item));
        EXPECT_EQ(m.Med->Caption(), s.caption);
        EXPECT_EQ(m.tempFilterSize, s.size);
    }
    // RunningAverage took the group from the 5-frame median, so that item is left unchecked.
    EXPECT_FALSE(m.By5frames->Checked);
    // The NL Accumulator item's own caption, leading space included, is not rewritten by the
    // toggling.
    EXPECT_EQ(m.NLAccumulator->Caption(), " NL Accumulator");
    // A new running length shows at the next toggle of the menu.
    m.runningNum = 7;
    // Setting runningNum alone rebuilds nothing, so the caption still reads Aver3.
    EXPECT_EQ(m.Med->Caption(), "TempFilter(Aver3)(-PrevFr)(NLA)");
    ASSERT_TRUE(Click(m.NLAccumulator));
    // Switching NLA off rebuilds the caption: it now reads the new length of 7 and drops the (NLA)
    // mark.
    EXPECT_EQ(m.Med->Caption(), "TempFilter(Aver7)(-PrevFr)");
}

// SpatMed5 displaces SpatMed3 as a radio pair. The caption lists its marks in the order Med5, Sm,
// Sh, Sbl, LB rather than the click order. DeZeroing and SubtractRedCT add no mark.
TEST_F(FilterMenus, SpatialMaskSdAndSettingsToggles) {
    Start();
    TMainForm& m = M();
    EXPECT_EQ(m.SpatMed3->Caption(), "Median 3X3 ");
    for (TMenuItem* it : {m.Sobel, m.SubtractLocalBackground, m.SpatMed3, m.Sharpening, m.SpatMed5, m.Smoothing,
                          m.DeZeroing, m.SubtractRedCT})
        ASSERT_TRUE(Click(it));
    EXPECT_EQ(m.SpatFil->Caption(), "SpatFilter(Med5)(Sm)(Sh)(Sbl)(LB)");
    EXPECT_FALSE(m.SpatMed3->Checked);
    EXPECT_TRUE(m.DeZeroing->Checked && m.SubtractRedCT->Checked);
    // A second click on SpatMed5 and on Sobel switches each off, so (Med5) and (Sbl) leave the
    // caption.
    ASSERT_TRUE(Click(m.SpatMed5));
    ASSERT_TRUE(Click(m.Sobel));
    EXPECT_EQ(m.SpatFil->Caption(), "SpatFilter(Sm)(Sh)(LB)");

    // Mask modes: one at a time; three of them mark the caption.
    const struct {
        TMenuItem* item;
        const char* caption;
    } masks[] = {{m.BooleanMask, "Mask(B)"},       {m.SubtractMask, "Mask(S)"},  {m.SubtractMask, "Mask"},
                 {m.SubtractRunAv, "Mask(RunAv)"}, {m.Equalizer, "Mask(RunAv)"}, {m.RatioMask, "Mask(RunAv)"}};
    // SubtractMask clicked twice ends with no mark. SubtractRunAv keeps its mark while Equalizer
    // and RatioMask take turns, and it is not among the items checked as off below.
    for (const auto& s : masks) {
        ASSERT_TRUE(Click(s.item));
        EXPECT_EQ(m.Mask->Caption(), s.caption) << s.item->PlainCaption();
    }
    EXPECT_TRUE(m.RatioMask->Checked);
    EXPECT_FALSE(m.BooleanMask->Checked || m.SubtractMask->Checked || m.Equalizer->Checked);

    // The SD length items form a radio group, and SDnum follows the one picked.
    ASSERT_TRUE(Click(m.SD7fr));
    EXPECT_EQ(m.SDnum, 7);
    EXPECT_FALSE(m.SD5fr->Checked);
    ASSERT_TRUE(Click(m.SD3fr));
    EXPECT_EQ(m.SDnum, 3);

    // IgnoreZeroPix flips noZeroPix both ways.
    ASSERT_TRUE(Click(m.IgnoreZeroPix));
    EXPECT_TRUE(m.noZeroPix);
    ASSERT_TRUE(Click(m.IgnoreZeroPix));
    EXPECT_FALSE(m.noZeroPix);
    // The initial state is not assumed; only a change of Checked is required.
    for (TMenuItem* it : {m.ThinTracks, m.AddBlankFrame, m.BlindScaleBar, m.SubtractGreen}) {
        const bool was = it->Checked;
        ASSERT_TRUE(Click(it));
        EXPECT_NE(bool(it->Checked), was) << it->PlainCaption();
    }
}

// With Smoothing on, the next frame is read into greenBuf[1]. The output must then equal
// SmoothFilter applied directly to that 12 x 9 frame, so the switch reaches the pipeline.
TEST_F(FilterMenus, AFilterSwitchedOnFromTheMenuReachesTheFrame) {
    Start();
    OpenNamed(pxtest::WriteRecord("fm_filter.pxv", 3, 12, 9, 12));
    ASSERT_TRUE(Click(M().Smoothing));
    ASSERT_TRUE(Click(M().NextFr));
    std::vector<WORD> expected(12 * 9);
    pxfilt::SmoothFilter(M().greenBuf[1].get(), expected.data(), 12, 9);
    EXPECT_EQ(std::vector<WORD>(M().greenOutBuf.get(), M().greenOutBuf.get() + 12 * 9), expected);
}

// The address space is cut to what the process holds now plus a margin, so the 70,000,000-byte SD
// ring cannot be obtained. Earlier tests of the same process may have left free heap blocks large
// enough for it: those are taken under the limit first and held until the limit is lifted.
struct AddressSpaceLimit {
    explicit AddressSpaceLimit(std::size_t blockBytes) {
        // malloc_trim gives free heap back first, so the size read from statm is close to what the
        // process really holds.
        malloc_trim(0);
        long pages = 0;
        // The first field of /proc/self/statm is the total program size in pages.
        std::ifstream("/proc/self/statm") >> pages;
        getrlimit(RLIMIT_AS, &old);
        rlimit small = old;
        // The margin is 32u << 20 = 33,554,432 bytes. For example, 50,000 pages of 4096 bytes
        // gives a limit of 204,800,000 + 33,554,432 = 238,354,432 bytes.
        small.rlim_cur = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (32u << 20);
        setrlimit(RLIMIT_AS, &small);
        while (void* p = std::malloc(blockBytes)) held.push_back(p);
    }
    ~AddressSpaceLimit() {
        // The old limit comes back before the blocks are freed, so later tests see the full
        // address space and the heap blocks again.
        setrlimit(RLIMIT_AS, &old);
        for (void* p : held) std::free(p);
    }
    rlimit old{};
    std::vector<void*> held;
};

// The block size is the SD ring's own size: max frame pixels times kSdSlots times sizeof(WORD).
// The limit lives only inside the inner braces, so it is lifted before the checks.
TEST_F(FilterMenus, SdRingThatCannotBeAllocatedDisablesTheMenu) {
#if defined(__SANITIZE_ADDRESS__)
    // Under the address sanitizer the limit could not be met at all, so the test is skipped there.
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#endif
    Start();
    ASSERT_FALSE(M().pipe->HasSdRing());
    Host().ExpectMessage("Can not allocate memory for SD buffers");
    {
        AddressSpaceLimit limit(std::size_t(M().pipe->MaxFramePixels()) * pxfilt::PipelineState::kSdSlots *
                                sizeof(WORD));
        // The handler is called directly with SDimON as sender. This covers the case where the
        // ring cannot be had.
        M().SDimONClick(M().SDimON);
    }
    EXPECT_EQ(Messages(), std::vector<String>{"Can not allocate memory for SD buffers"});
    EXPECT_FALSE(M().SDimaging->Enabled);
    EXPECT_FALSE(M().SDimON->Checked);
    EXPECT_EQ(M().SDimaging->Caption(), "SDimagingOFF");
    // After the failure, a click on the disabled SDimON no longer goes through.
    EXPECT_FALSE(px::test::ClickMenu(M().SDimON));
}

// ---- masks ----

// One frame as a file: header, optional extension, pixels at 1 or 2 bytes; cut to `keep` bytes.
std::string WriteMask(const std::string& name, const PRM& prm, const std::vector<WORD>& px, long keep = -1) {
    std::vector<std::uint8_t> bytes;
    const auto h = pxv::EncodeHeader(prm);
    bytes.insert(bytes.end(), h.begin(), h.end());
    if (prm.addInfo == 1) {
        const auto e = pxv::EncodeExtension(ADD_PRM{});
        bytes.insert(bytes.end(), e.begin(), e.end());
    }
    pxv::EncodePixels(px, pxv::BytesPerPixel(prm.bitsPix), bytes);
    // keep = -1 leaves every byte in place; a keep past the end would pad the file with zeros.
    if (keep >= 0) bytes.resize(std::size_t(keep));
    const std::string p = pxtest::TmpPath(name);
    pxtest::WriteBytes(p, bytes);
    return p;
}

class Masks : public FilterMenus {
protected:
    // The record has 4 x 2 frames, so a mask of the same 8 pixels fits it.
    void SetUp() override {
        Start();
        OpenNamed(pxtest::WriteRecord("fm_masks.pxv", 3, 4, 2, 12));
        ASSERT_TRUE(M().fileLoaded);
    }
    const std::vector<WORD> maskPx{50, 100, 0, 100, 50, 0, 100, 25};
    std::string GoodMask() { return WriteMask("mask8.pxv", CountsHeader(4, 2, 8), maskPx); }
    // The copy takes maskSize values, which is 8 for these masks.
    std::vector<WORD> MaskNow() { return {M().maskBuf.get(), M().maskBuf.get() + M().maskSize}; }
};

TEST_F(Masks, LoadingGivesFactorsCaptionAndMovesOnFromFrameZero) {
    const std::string p = GoodMask();
    ASSERT_TRUE(Click(M().BooleanMask));
    Host().ExpectOpen(p);
    ASSERT_TRUE(Click(M().LoadNewMask));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).at(0).filter, "image sequence data file|*.pxv;*.pxG;*.pxR");
    EXPECT_TRUE(M().maskLoaded);
    EXPECT_EQ(MaskNow(), maskPx);
    EXPECT_EQ(M().maskLab, "Mask(" + p + ")");
    EXPECT_EQ(M().Mask->Caption(), "Mask(" + p + ")(B)");
    EXPECT_TRUE(M().UnloadMask->Enabled);
    // Each factor is the mask's maximum over the pixel's value, and zero pixels get 1. With a
    // maximum of 100: 100/50 = 2, 100/100 = 1, 0 gives 1, and 100/25 = 4.
    const float factors[8] = {2.0f, 1.0f, 1.0f, 1.0f, 2.0f, 1.0f, 1.0f, 4.0f};
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(M().equalizerBuf[i], factors[i]) << i;
    // Frame 0 shown: the display moves to frame 1, through the Boolean mask.
    EXPECT_EQ(M().frNum, 1);
    // The Boolean mask zeroes the pixels where the mask is 0, here pixels 2 and 5, and passes
    // frame 1 through elsewhere.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(M().greenOutBuf[i], maskPx[i] ? M().greenBuf[1][i] : 0) << i;

    // At a later frame the same frame is shown again.
    Host().ExpectOpen(p);
    // Loading from frame 1 does not advance, unlike a load at frame 0.
    ASSERT_TRUE(Click(M().LoadNewMask));
    EXPECT_EQ(M().frNum, 1);

    ASSERT_TRUE(Click(M().UnloadMask));
    EXPECT_FALSE(M().maskLoaded);
    EXPECT_EQ(M().Mask->Caption(), "Mask");
    EXPECT_EQ(M().maskLab, "Mask");
    // Unloading zeroes the buffer but keeps maskSize, so eight zeros are read back.
    EXPECT_EQ(MaskNow(), std::vector<WORD>(8, 0));
    EXPECT_FALSE(M().UnloadMask->Enabled);
}

// The cases are: a missing file; a header cut at 30 bytes; params of 0; a frSize of 9 against 4 x
// 2 pixels; a width of 0; 5000 x 1001 at 16 bits; and a file cut 12 bytes into the extension. Each
// must raise one message and leave the loaded mask, caption and Unload item as they were.
TEST_F(Masks, RefusedFilesLeaveThePreviousMaskInForce) {
    const std::string good = GoodMask();
    Host().ExpectOpen(good);
    ASSERT_TRUE(Click(M().LoadNewMask));
    ASSERT_TRUE(M().maskLoaded);
    const String caption = M().Mask->Caption();

    PRM edges = CountsHeader(4, 2, 8);
    edges.params = 0;
    PRM mismatch = CountsHeader(4, 2, 8);
    mismatch.frSize = 9;
    PRM empty = CountsHeader(0, 2, 8);
    empty.frSize = 0;
    PRM huge = CountsHeader(5000, 1001, 16);
    PRM withExt = CountsHeader(4, 2, 8);
    withExt.addInfo = 1;
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {pxtest::TmpPath("no-mask.pxv"), "Cannot open Mask File"},
        {WriteMask("m_cut_head.pxv", CountsHeader(4, 2, 8), maskPx, 30), "Mask File Error"},
        {WriteMask("m_edges.pxv", edges, maskPx), "File read error (PRM_INFO"},
        {WriteMask("m_mismatch.pxv", mismatch, {1, 2, 3, 4, 5, 6, 7, 8, 9}), "File read error (PRM_INFO"},
        {WriteMask("m_empty.pxv", empty, {}), "File read error (PRM_INFO"},
        {WriteMask("m_huge.pxv", huge, {}), "File read error (PRM_INFO"},
        {WriteMask("m_cut_ext.pxv", withExt, maskPx, 60), "File read error (ADD_PRM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing the host log keeps each case's message list to its own single entry.
        Host().Clear();
        Host().ExpectOpen(c.path).ExpectMessage(c.message);
        ASSERT_TRUE(Click(M().LoadNewMask));
        EXPECT_EQ(Messages(), std::vector<String>{c.message});
        EXPECT_TRUE(M().maskLoaded);
        EXPECT_EQ(MaskNow(), maskPx);
        EXPECT_EQ(M().Mask->Caption(), caption);
        EXPECT_TRUE(M().UnloadMask->Enabled);
    }

    // A pixel block cut short: the old mask is given up, no mask at all.
    Host().Clear();
    Host()
        .ExpectOpen(WriteMask("m_cut_px.pxv", CountsHeader(4, 2, 8), maskPx, 48 + 5))
        .ExpectMessage("Mask File Reading Error");
    ASSERT_TRUE(Click(M().LoadNewMask));
    EXPECT_FALSE(M().maskLoaded);
    EXPECT_EQ(M().Mask->Caption(), "Mask");
    EXPECT_FALSE(M().UnloadMask->Enabled);
}

// The 12-bit pixels are stored at two bytes each, behind the extension. The Equalizer factor at
// pixel 4 is 4000 / 1000 = 4.
TEST_F(Masks, SixteenBitMaskWithExtensionIsRead) {
    PRM h = CountsHeader(4, 2, 12);
    h.addInfo = 1;
    const std::vector<WORD> px{4000, 1, 2, 3, 1000, 0, 0, 2000};
    Host().ExpectOpen(WriteMask("m16.pxv", h, px));
    ASSERT_TRUE(Click(M().Equalizer));
    ASSERT_TRUE(Click(M().LoadNewMask));
    EXPECT_EQ(MaskNow(), px);
    EXPECT_EQ(M().maskPrm.addInfo, 1);
    EXPECT_FLOAT_EQ(M().equalizerBuf[4], 4.0f);
    EXPECT_EQ(M().Mask->Caption(), "Mask(" + pxtest::TmpPath("m16.pxv") + ")(E)");
}

// ---- Edit menu ----

TEST_F(FilterMenus, AccumulateBuildsARunningMeanUntilTheEndOfTheRecord) {
    Start();
    OpenNamed(pxtest::WriteRecord("fm_acc.pxv", 3, 8, 4, 12));
    TMainForm& m = M();
    // 32 is the 8 x 4 pixels of each frame.
    const auto frame = [&](int f) { return std::vector<WORD>(m.greenBuf[f].get(), m.greenBuf[f].get() + 32); };
    const auto out = [&] { return std::vector<WORD>(m.greenOutBuf.get(), m.greenOutBuf.get() + 32); };
    const auto mean = [&](std::initializer_list<int> fs) {
        std::vector<WORD> r(32);
        for (int i = 0; i < 32; ++i) {
            int s = 0;
            for (int f : fs) s += frame(f)[i];
            // Integer division truncates, as the program's mean does; for example (3 + 4) / 2
            // gives 3.
            r[i] = WORD(s / int(fs.size()));
        }
        return r;
    };
    ASSERT_TRUE(Click(m.Accumulate));
    EXPECT_EQ(m.frNum, 1);
    EXPECT_EQ(out(), mean({0, 1}));
    ASSERT_TRUE(Click(m.Accumulate));
    EXPECT_EQ(m.frNum, 2);
    EXPECT_EQ(out(), mean({0, 1, 2}));
    const std::vector<int> sum(m.greenSum.get(), m.greenSum.get() + 32);

    ASSERT_TRUE(Click(m.Accumulate));   // at the last frame
    EXPECT_EQ(m.frNum, 0);
    EXPECT_EQ(Host().Notices(), std::vector<String>{"End of File"});
    EXPECT_EQ(Host().SleptMs(), 2000u);
    EXPECT_EQ(std::vector<int>(m.greenSum.get(), m.greenSum.get() + 32), sum);
    EXPECT_EQ(m.av_num, 3);

    ASSERT_TRUE(Click(m.ClearAccum));
    EXPECT_TRUE(m.new_ac);
    EXPECT_EQ(std::vector<int>(m.greenSum.get(), m.greenSum.get() + 32), std::vector<int>(32, 0));
    // The first and the 5000th outline points are both reset, which covers both ends checked here.
    EXPECT_EQ(m.outline[4999].x, -1);
    EXPECT_EQ(m.outline[0].y, -1);
    // Accumulation restarts from the frame on screen, so two frames are averaged again.
    m.ReadFrame();   // frame 0 shown again
    ASSERT_TRUE(Click(m.Accumulate));
    EXPECT_EQ(m.frNum, 1);
    EXPECT_EQ(out(), mean({0, 1}));
    EXPECT_EQ(m.av_num, 2);
}

TEST_F(FilterMenus, AccumulateAveragesTheRedFrameOverItsOwnPixels) {
    Start();
    OpenNamed(pxtest::WriteRecord("fm_acc_red.pxv", 3, 8, 4, 12));
    TMainForm& m = M();
    // A red record of 3 frames of 5 x 2 pixels, as the red loader leaves it.
    for (int k = 0; k < 3; ++k) {
        m.redPrm[k] = CountsHeader(5, 2, 12);
        m.redBuf[k].reset(new WORD[10]);
        // Frame k holds 10k² + i, so the frames start at 0, 10 and 40.
        for (int i = 0; i < 10; ++i) m.redBuf[k][i] = WORD(10 * k * k + i);
    }
    m.maxRedNum = 3;
    m.redLoaded = true;
    ASSERT_TRUE(m.ReadREDframe());
    // ReadREDframe takes the red size from redPrm: 5 x 2 gives 10, which differs from green's 32.
    ASSERT_EQ(m.redXYsz, 10);
    ASSERT_TRUE(Click(m.Accumulate));
    ASSERT_TRUE(Click(m.Accumulate));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m.redOutBuf[i], 16 + i) << i;   // (0 + 10 + 40 + 3i) / 3
    m.doRed = false;   // red filters off: the red frame is no longer averaged
    ASSERT_TRUE(Click(m.ClearAccum));
    // Frame 0 is read again, so the next Accumulate lands on frame 1.
    m.frNum = 0;
    ASSERT_TRUE(m.ReadFrame());
    ASSERT_TRUE(Click(m.Accumulate));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(m.redOutBuf[i], 10 + i) << i;   // frame 1 as it is
}

TEST_F(FilterMenus, GhostCorrelationCountsGreenAgainstRed) {
    Start();
    // The record is one frame of 512 x 512.
    OpenNamed(pxtest::WriteRecord("fm_ghost.pxv", 1, 512, 512, 12));
    TMainForm& m = M();
    Host().ExpectMessage("No Red Record Loaded");
    ASSERT_TRUE(Click(m.ImageGhostCorrelation));

    // UnloadRed being enabled is what the handler takes as a loaded red record.
    m.UnloadRed->Enabled = true;   // as a loaded red record leaves it
    m.redXsz = 512;
    m.redYsz = 511;
    Host().ExpectMessage("Ghost Image X and Y Dimensions do not Match Main X and Y");
    ASSERT_TRUE(Click(m.ImageGhostCorrelation));

    m.redYsz = 512;
    std::fill_n(m.greenOutBuf.get(), 512 * 512, WORD(10));
    std::fill_n(m.redOutBuf.get(), 512 * 512, WORD(10));
    // With both images at 10 everywhere, every pixel falls into the single bin at 10 + 10 × 512 =
    // 5130.
    ASSERT_TRUE(Click(m.ImageGhostCorrelation));
    int counted = 0;
    for (int i = 0; i < 512 * 512; ++i) counted += m.greenOutBuf[i] != 0;
    EXPECT_EQ(counted, 1);
    EXPECT_EQ(m.greenOutBuf[10 + 10 * 512], 5000);
    // No Clear was made, so only the two earlier refusals are in the list, and the successful run
    // added none.
    EXPECT_EQ(Messages().size(), 2u);

    // Values beyond the histogram's sides are not counted.
    const WORD green[4] = {0, 1, 2, 1}, red[4] = {0, 1, 0, 2};
    WORD hist[4] = {9, 9, 9, 9};
    // Bin index is green + red × width. The pairs (0,0) and (1,1) land at 0 and 3. Green 2 is at
    // the width and red 2 is at the height, so those pairs are dropped. The earlier 9s are
    // overwritten, so the bins start from zero.
    pxfilt::GhostHistogram(green, red, 2, 2, hist);
    EXPECT_EQ(std::vector<WORD>(hist, hist + 4), (std::vector<WORD>{1, 0, 0, 1}));
}

}   // namespace
