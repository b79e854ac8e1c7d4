// Scaling about the frame centre on plain frames (both builds' resampling), the shift-and-shrink
// settings and Edit commands, the shifted-shrunk writer, its batch and batch playback.
#include <filesystem>
#include <functional>

#include "PixolanTestSupport.h"
#include "writing/RecordWriting.h"

using pxtest::CountsHeader;
using pxtest::Program;
using pxtest::TmpPath;
using pxwrite::Geometry;

namespace {

// Literal ten-times-finer resampling: each pixel repeated in a 10 x 10 block, the box sum around the
// centre of output pixel (x, y), samples outside 0, divided by 100 and truncated.
std::vector<WORD> FineCopyShrink(const std::vector<WORD>& in, Geometry g, double fx, double fy) {
    // The fine grid is ten times the frame in each direction, and fine pixel (x, y) copies input
    // pixel (x / 10, y / 10), so each input value fills a 10 x 10 block.
    const int W = 10 * g.sizeX, H = 10 * g.sizeY;
    std::vector<int> fine(static_cast<std::size_t>(W) * H);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) fine[y * W + x] = in[(y / 10) * g.sizeX + x / 10];
    // With factor 1, cx = mx + 5 + 10x - mx = 10x + 5 whatever mx is, so the box spans fine
    // columns 10x to 10x + 9 (exactly pixel x) and the result is the input. For a 100-wide frame
    // mx = 490, and column 0 at factor 1.1 gives cx = 495 - 539 = -44, a box wholly outside the
    // frame.
    const int mx = 5 * g.sizeX - 10, my = 5 * g.sizeY - 10;
    std::vector<WORD> out(in.size());
    for (int y = 0; y < g.sizeY; ++y)
        for (int x = 0; x < g.sizeX; ++x) {
            // The cast truncates toward zero, so a negative centre moves up. At factor 0.9, column
            // 0 of a 100-wide frame gives cx = 495 - 441 = 54, a box of fine columns 49 to 58: one
            // tenth from pixel 4 and nine tenths from pixel 5.
            const int cx = static_cast<int>(mx + 5 + (10.0 * x - mx) * fx);
            const int cy = static_cast<int>(my + 5 + (10.0 * y - my) * fy);
            long long s = 0;
            // The box always has 100 samples, and those outside the frame add 0 while the divisor
            // stays 100, so boxes that cross the edge come out darker.
            for (int j = cy - 5; j <= cy + 4; ++j)
                for (int i = cx - 5; i <= cx + 4; ++i)
                    if (i >= 0 && i < W && j >= 0 && j < H) s += fine[j * W + i];
            // Integer division truncates, so the finer form must truncate the same way to match.
            out[y * g.sizeX + x] = static_cast<WORD>(s / 100);
        }
    return out;
}

// Copies the frame into floats for the two writer routines, and returns their output in a vector
// of the input's size; `fine` picks ShrinkFine, otherwise ShrinkBilinear.
std::vector<WORD> Shrunk(const std::vector<WORD>& in, Geometry g, double fx, double fy, bool fine) {
    std::vector<float> src(in.begin(), in.end());
    std::vector<WORD> out(in.size());
    if (fine) pxwrite::ShrinkFine(src.data(), g, fx, fy, out.data());
    else pxwrite::ShrinkBilinear(src.data(), g, fx, fy, out.data());
    return out;
}

}   // namespace

// A 100 x 3 frame whose columns come in equal pairs (2k, 2k + 1): the finer resampling's box reaches a
// tenth into the neighbouring column, which the pairs make invisible at columns 0, 4, 5, 50.
TEST(ShrinkStretch, TheScalingTableInBothBuilds) {
    const Geometry g{100, 3};
    std::vector<WORD> in(300);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 100; ++x) in[y * 100 + x] = static_cast<WORD>(100 + 10 * (x / 2) + y);
    for (bool fine : {false, true}) {
        const auto wider = Shrunk(in, g, 1.1, 1.0, fine);
        const auto narrower = Shrunk(in, g, 0.9, 1.0, fine);
        for (int y = 0; y < 3; ++y) {
            EXPECT_EQ(wider[y * 100], 0) << "column 0 samples -5: outside; fine " << fine;
            // In the fine form, column 50 at 1.1 has cx = 495 + 11 = 506 and a box of 501 to 510,
            // nine tenths from column 50 and one tenth from column 51, which is its pair.
            EXPECT_EQ(wider[y * 100 + 50], in[y * 100 + 50]) << "column 50 samples 50; fine " << fine;
            // In the fine form, column 0 at 0.9 takes one tenth of column 4 and nine tenths of
            // column 5, and the pair makes these equal.
            EXPECT_EQ(narrower[y * 100], in[y * 100 + 5]) << "column 0 samples 5; fine " << fine;
        }
        EXPECT_EQ(Shrunk(in, g, 1.0, 1.0, fine), in) << "factors 1: identity; fine " << fine;
    }
}

TEST(ShrinkStretch, BilinearWeightsAndTheFinerFormAgainstTheLiteralFineCopy) {
    // 0.9 on an 11-wide row: column 1 samples 5.5 + (1 - 5.5) 0.9 = 1.45, between 1 and 2.
    const Geometry row{11, 1};
    std::vector<WORD> ramp(11);
    for (int x = 0; x < 11; ++x) ramp[x] = static_cast<WORD>(100 * x);
    // The weights 0.55 and 0.45 on 100 and 200 give 55 + 90 = 145.
    EXPECT_EQ(Shrunk(ramp, row, 0.9, 1.0, false)[1], 145);

    // Small frames of odd and even sizes, factors at and inside the bounds.
    for (Geometry g : {Geometry{7, 5}, Geometry{12, 9}, Geometry{1, 4}}) {
        std::vector<WORD> in(static_cast<std::size_t>(g.Pixels()));
        // Pseudo-random values below 1000, so that a misplaced box changes the sum.
        for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<WORD>((i * 37 + 11) % 1000);
        // The x factors take both bounds, 0.9 and 1.1, plus values between them; the 1 x 4 frame
        // checks a single column, where most boxes reach past both edges.
        for (double fx : {0.9, 0.97, 1.0, 1.05, 1.1})
            for (double fy : {0.9, 1.0, 1.1})
                EXPECT_EQ(Shrunk(in, g, fx, fy, true), FineCopyShrink(in, g, fx, fy))
                    << g.sizeX << "x" << g.sizeY << " " << fx << " " << fy;
    }
}

namespace {

class ShiftShrink : public Program {
protected:
    std::string Record(const std::string& name, int n, int w = 8, int h = 6) {
        return pxtest::WriteRecord(name, n, w, h);
    }
    void Load(const std::string& path) {
        OpenNamed(path);
        // ASSERT in a helper ends only this helper, not the test that called it.
        ASSERT_TRUE(MainForm->recordRead);
    }
    // Runs `atFrame` whenever the frame reader of a running loop or writer shows frame f (> 0) on the
    // track bar (not the frames an open shows).
    void HookFrames(std::function<void(int)> atFrame) {
        TTrackBar* bar = MainForm->FrameTrackBar;
        // The replacement handler still forwards to FrameTrackBarChange, so the track bar behaves
        // as before. The hook runs first, so a key it presses takes effect while frame f is
        // current.
        bar->OnChange = [bar, atFrame](TObject* s) {
            if (MainForm->playing && bar->Position == MainForm->frNum) atFrame(MainForm->frNum);
            MainForm->FrameTrackBarChange(s);
        };
    }
    // The frames the pipeline shows, each shifted and scaled as set.
    std::vector<std::vector<WORD>> Transformed() {
        TMainForm& m = *MainForm;
        std::vector<std::vector<WORD>> out;
        // Each frame is read afresh, then shifted, then scaled, each step only when its setting
        // differs from its neutral value; the result is copied from the green output buffer.
        for (int f = 0; f < m.maxFrNum; ++f) {
            m.frNum = f;
            EXPECT_TRUE(m.ReadFrame());
            if (m.shiftX != 0 || m.shiftY != 0) m.ShiftImage();
            if (m.shrinkX != 1 || m.shrinkY != 1) m.ShrinkStretch();
            out.emplace_back(m.greenOutBuf.get(), m.greenOutBuf.get() + m.sizeXY);
        }
        return out;
    }
};

}   // namespace

TEST_F(ShiftShrink, SettingDialogsBoundsAndCaptions) {
    Start();
    TMainForm& m = *MainForm;
    EXPECT_EQ(m.HorisontalShift->Caption(), "X_shift(pix)=0");
    EXPECT_EQ(m.ImageMoveShrink->Parent(), m.Settings);
    // `refused` queues the out-of-scope message before the click, `member` points at the setting
    // read back afterwards, and `value` is what it must hold then.
    struct Case {
        TMenuItem* item;
        String answer;
        bool refused;
        double* member;
        double value;
        String caption, title;
    };
    // The order matters: a refused answer keeps the value the previous case left, as with 12.5
    // keeping -2.5. Unparsable text leaves a shift at 0 without a message, but is refused for a
    // scaling factor; 0.89 lies just below the lowest factor used in the scaling tests.
    const std::vector<Case> cases = {
        {m.HorisontalShift, "-2.5", false, &m.shiftX, -2.5, "X_shift=-2.5", "Set Shift X (pixels)"},
        {m.HorisontalShift, "12.5", true, &m.shiftX, -2.5, "X_shift=-2.5", "Set Shift X (pixels)"},
        {m.VerticalShift, "abc", false, &m.shiftY, 0.0, "Y_shift=0", "Set Shift Y (pixels)"},
        {m.HorisontalShrink, "1.1", false, &m.shrinkX, 1.1, "X_shrink=1.1", "Set Shrink Coef (X)"},
        {m.VerticalShrink, "abc", true, &m.shrinkY, 1.0, "Y_shrink=1", "Set Shrink Coef (Y)"},
        {m.VerticalShrink, "0.89", true, &m.shrinkY, 1.0, "Y_shrink=1", "Set Shrink Coef (Y)"},
        {m.DriftXset, "0.25", false, &m.driftXpixSec, 0.25, "DriftX(pix/s)=0.25", "Set Drift X (pix/sec)"},
        {m.DriftYset, "-1.5", true, &m.driftYpixSec, 0.0, "DriftY(pix/s)=0", "Set Drift Y (pix/sec)"},
    };
    for (const Case& c : cases) {
        // The scripted host answers the input box, and also the message for refused cases, in the
        // order they are queued.
        Host().ExpectInput(c.answer);
        if (c.refused) Host().ExpectMessage("Input is Out of Scope");
        c.item->Click();
        EXPECT_EQ(*c.member, c.value) << c.answer;
        EXPECT_EQ(c.item->Caption(), c.caption) << c.answer;
        EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Input).back().title, c.title);
    }
    // Cancelled: the value stays and the caption is written again.
    Host().ExpectInputCancel();
    m.HorisontalShift->Click();
    EXPECT_EQ(m.shiftX, -2.5);
    EXPECT_EQ(m.HorisontalShift->Caption(), "X_shift=-2.5");
}

TEST_F(ShiftShrink, EditCommandsTransformOnlyTheShownFrame) {
    Start();
    Load(Record("ss_edit.pxv", 3, 10, 4));
    TMainForm& m = *MainForm;
    EXPECT_EQ(ShortCutToText(m.XYshift->ShortCut), "Shift+X");
    EXPECT_EQ(ShortCutToText(m.ShrinkXY->ShortCut), "Shift+S");
    const std::vector<WORD> shown(m.greenOutBuf.get(), m.greenOutBuf.get() + m.sizeXY);
    // With shifts 0 and factors 1, each Edit command only shows its message and leaves the frame
    // as shown.
    Host().ExpectMessage("X and Y shifts are 0 => Set it in 'Settings'");
    Host().ExpectMessage("X and Y scaling are 1.0 => Set it in 'Settings'");
    EXPECT_TRUE(px::test::ClickMenu(m.XYshift));
    EXPECT_TRUE(px::test::ClickMenu(m.ShrinkXY));
    EXPECT_EQ(std::vector<WORD>(m.greenOutBuf.get(), m.greenOutBuf.get() + m.sizeXY), shown);

    // Shift+X with shiftX = 1 moves the frame one pixel right: column 0 becomes 0 and column 5
    // holds what column 4 held.
    m.shiftX = 1;
    px::test::PressKey(&m, 'X', TShiftState(ssShift));
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(m.greenOutBuf[y * 10], 0);
        EXPECT_EQ(m.greenOutBuf[y * 10 + 5], shown[y * 10 + 4]);
    }
    px::test::PressKey(&m, 'X', TShiftState(ssShift));   // again: two pixels now
    // The second shift acts on the already shifted buffer, so column 6 now holds the original
    // column 4.
    EXPECT_EQ(m.greenOutBuf[6], shown[4]);
    m.shiftX = 0;
    m.shrinkX = 0.9;
    // Rereading the frame undoes the shifts, so the scaling below starts from the unshifted frame.
    m.ReadFrame();
    px::test::PressKey(&m, 'S', TShiftState(ssShift));
    EXPECT_EQ(m.greenOutBuf[0], (shown[0] + shown[1]) / 2) << "column 0 samples 5 - 4.5 = 0.5";
    // Stepping away and back rereads frame 0, so what the Edit commands did to the shown frame is
    // not kept.
    m.NextFrClick(nullptr);
    m.PrevFrClick(nullptr);
    EXPECT_EQ(std::vector<WORD>(m.greenOutBuf.get(), m.greenOutBuf.get() + m.sizeXY), shown) << "rebuilt";
}

TEST_F(ShiftShrink, ShiftedShrunkRecordInBothBuilds) {
    // Variant 0 and variant 1 are the two builds; each gets a fresh start and has its forms
    // destroyed at the end of its pass.
    for (int variant : {0, 1}) {
        Start({}, variant);
        Load(Record("ss_rec.pxv", 4, 12, 9));
        TMainForm& m = *MainForm;
        m.shiftX = 1.5;
        m.shiftY = -0.5;
        m.shrinkX = 0.95;
        m.shrinkY = 1.1;
        m.Smoothing->Checked = true;   // the processed frames are written
        // The expected frames come from the same settings, read before the writer runs.
        const auto expected = Transformed();
        // The region is set only to check that the writer clears it; the frames are still compared
        // whole against the full transformed frames.
        m.dr_rect = true;
        m.area = TRect(1, 1, 4, 4);
        const std::string out = TmpPath("ss_rec_out.pxv");
        // Removing any earlier output makes sure the file read back comes from this run.
        std::filesystem::remove(out);
        Host().ExpectSave(out);
        EXPECT_TRUE(px::test::ClickMenu(m.SaveShiftSrinkRec));
        EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Save).back().title,
                  "Save Record Using XY Shift and Shrink Coeff.s");
        EXPECT_FALSE(m.dr_rect) << "the region is given up";
        const pxv::Record r = pxv::ReadRecordFile(out);
        ASSERT_EQ(r.frames.size(), 4u) << variant;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(r.frames[k].pixels, expected[k]) << variant << " " << k;
            EXPECT_EQ(r.frames[k].prm.frTimeMs, m.prm[k].frTimeMs);
        }
        // After writing, the frame number is left one past the last frame and playback is off.
        EXPECT_EQ(m.frNum, 4);
        EXPECT_FALSE(m.playing);
        DestroyPixolanForms();
    }
}

// Esc during the second of five records: its output holds the frames so far, and the batch stops.
// A record in the middle that cannot be opened is left out; outputs are overwritten without asking.
TEST_F(ShiftShrink, BatchNamesEscAndRecordsThatFailToOpen) {
    Start();
    namespace fs = std::filesystem;
    const fs::path dir = TmpPath("ss.batch.dir");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string a = pxtest::WriteRecord("ss_a.pxv", 3, 6, 4), b = pxtest::WriteRecord("ss_b.pxv", 3, 6, 4);
    // The second input has an upper-case extension, yet its output is named b_SH.pxv.
    const std::string inA = (dir / "a.pxv").string(), inB = (dir / "b.pxG").string(),
                      missing = (dir / "m.pxv").string();
    fs::copy_file(a, inA);
    fs::copy_file(b, inB);
    // A three-byte file already sits at b_SH.pxv; the batch must replace it without a prompt.
    pxtest::WriteBytes((dir / "b_SH.pxv").string(), {1, 2, 3});
    TMainForm& m = *MainForm;
    m.shiftX = 1;
    Host().ExpectOpenMany({inA, missing, inB}).ExpectMessage("Can not open data file");
    EXPECT_TRUE(px::test::ClickMenu(m.ShiftShrinkBatch));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).back().title,
              "Select group of ''PXV'' Files for Batch Mode Pixel Shift-Shrink");
    // After the batch, the open dialog's multi-select option is off again.
    EXPECT_FALSE(m.OpenDialog->Options.Contains(ofAllowMultiSelect));
    EXPECT_EQ(pxv::ReadRecordFile((dir / "a_SH.pxv").string()).frames.size(), 3u);
    EXPECT_EQ(pxv::ReadRecordFile((dir / "b_SH.pxv").string()).frames.size(), 3u) << "overwritten";
    EXPECT_FALSE(fs::exists(dir / "m_SH.pxv")) << "not the previous record under the missing one's name";
    EXPECT_FALSE(m.doManyFiles);

    std::vector<std::string> in;
    for (int i = 0; i < 5; ++i) {
        in.push_back((dir / ("r" + std::to_string(i) + ".pxv")).string());
        // Each of the five inputs is a copy of a fresh six-frame record.
        fs::copy_file(pxtest::WriteRecord("ss_r.pxv", 6, 6, 4), in.back(), fs::copy_options::overwrite_existing);
    }
    HookFrames([&](int f) {
        // Esc is pressed when the second record reaches frame 2.
        if (MainForm->filename == in[1] && f == 2) px::test::PressKey(MainForm, VK_ESCAPE);
    });
    Host().ExpectOpenMany({in[0], in[1], in[2], in[3], in[4]});
    m.ShiftShrinkBatchClick(nullptr);
    EXPECT_EQ(pxv::ReadRecordFile((dir / "r0_SH.pxv").string()).frames.size(), 6u);
    EXPECT_EQ(pxv::ReadRecordFile((dir / "r1_SH.pxv").string()).frames.size(), 3u) << "frames 0 to 2";
    // No output exists for the third record, so the batch ended at the Esc.
    EXPECT_FALSE(fs::exists(dir / "r2_SH.pxv"));
    // The main window stays on the record and frame where Esc was pressed.
    EXPECT_EQ(m.filename, in[1]);
    EXPECT_EQ(m.frNum, 2);
}

TEST_F(ShiftShrink, CommandLineSingleFileModeWritesTheLoadedRecord) {
    Start();
    const std::string src = Record("ss_cmd.pxv", 2);
    Load(src);
    TMainForm& m = *MainForm;
    m.doOneFileOnly = true;
    // The output is expected in the temporary folder under the source's name with _SH added.
    const std::string out = TmpPath("ss_cmd_SH.pxv");
    std::filesystem::remove(out);
    m.ShiftShrinkBatchClick(nullptr);   // no dialog, no open
    // The flag is cleared again so later calls in this test go through the dialog.
    m.doOneFileOnly = false;
    EXPECT_TRUE(Host().LogOf(TScriptedHost::Kind::Open).empty());
    EXPECT_EQ(pxv::ReadRecordFile(out).frames.size(), 2u);
}

// Two records alternate until Esc; Esc stops at once and the next record is not opened. A group of which
// no record opens ends.
TEST_F(ShiftShrink, PlaybackRoundAndRoundUntilEsc) {
    Start();
    const std::string a = Record("ss_pa.pxv", 4), b = Record("ss_pb.pxv", 5);
    TMainForm& m = *MainForm;
    std::vector<std::string> played;
    HookFrames([&](int f) {
        // A record's name is added once per pass, at its frame 1.
        if (f == 1) played.push_back(MainForm->filename);
        // Esc comes at frame 2 of the third pass, so only a, b and a are played.
        if (played.size() == 3 && f == 2) px::test::PressKey(MainForm, VK_ESCAPE);
    });
    Host().ExpectOpenMany({a, b});
    EXPECT_TRUE(px::test::ClickMenu(m.PlayRecords));
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Open).back().title, "Select group of ''PXV'' Files to Play");
    EXPECT_EQ(played, (std::vector<std::string>{a, b, a}));
    EXPECT_EQ(m.filename, a);
    EXPECT_EQ(m.frNum, 2);
    EXPECT_FALSE(m.doManyFiles);

    const std::string gone = TmpPath("ss_gone.pxv");
    std::filesystem::remove(gone);
    // None opens: the playback ends, saying so once for both.
    Host().ExpectOpenMany({gone, gone}).ExpectMessage("Can not open data file (2 records)");
    m.PlayRecordsClick(nullptr);
    // Exactly one message is logged for both failed records.
    EXPECT_EQ(Host().LogOf(TScriptedHost::Kind::Message).size(), 1u);
    EXPECT_EQ(m.filename, gone);
}
