// The messages of the batch commands name the records they concern: each batch over a good, an
// unreadable and an empty record, in process through the scripted host.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "PixolanTestSupport.h"
#include "test_batch_record.h"

namespace {

using Box = std::pair<String, String>;   // caption, text

class BatchMessages : public pxtest::Program {
protected:
    void SetUp() override {
        Start();
        MainForm->OpenTimer->Enabled = false;
        MainForm->shiftX = 1;   // the shift-and-shrink batch has something to write
        good = pxtest::SpotRecord("named_good.pxv");
        unreadable = pxtest::TmpPath("named_unreadable.pxv");
        pxtest::WriteBytes(unreadable, {1, 2, 3, 4, 5});
        empty = pxtest::EmptyRecord("named_empty.pxv");   // no spots
        Host().AutoAnswerMessages = true;
    }
    // Message boxes and on-image messages since the log held `logged` entries and `noticed` notices.
    std::vector<Box> BoxesSince(std::size_t logged) {
        std::vector<Box> out;
        for (std::size_t i = logged; i < Host().Log().size(); ++i)
            if (Host().Log()[i].kind == TScriptedHost::Kind::Message)
                out.emplace_back(Host().Log()[i].title, Host().Log()[i].text);
        return out;
    }
    std::vector<String> NoticesSince(std::size_t noticed) {
        return {Host().Notices().begin() + static_cast<std::ptrdiff_t>(noticed), Host().Notices().end()};
    }
    // Every on-image message starts with the records it concerns: one or more of the batch's, then ": ".
    void ExpectNamed(const std::vector<String>& notices) {
        for (String rest : notices) {
            bool named = false;
            for (bool more = true; more;) {
                more = false;
                for (const std::string& r : {good, unreadable, empty})
                    if (rest.starts_with(r + ", ")) {
                        rest = rest.substr(r.size() + 2);
                        more = true;
                    } else if (rest.starts_with(r + ": ")) {
                        named = true;
                    }
            }
            EXPECT_TRUE(named) << rest;
        }
    }
    std::string good, unreadable, empty;
};

// Each batch says of the unreadable record that it has no complete frame, and of the empty one what its
// analysis did not find, each in a box whose first line is that record (without a display: whose
// caption is that record); its on-image messages start with the records they concern.
TEST_F(BatchMessages, EachMessageNamesItsRecord) {
    const Box noFrame{"Pixolan23", unreadable + "\nNo complete frame in data file"},
        noSpots{"Pixolan23", empty + "\nNo spots"};
    struct Case {
        const char* what;
        TMenuItem* TMainForm::*command;
        std::vector<Box> boxes;
        String notice;   // one of the on-image messages
    };
    const Case cases[] = {
        {"tracking", &TMainForm::SingleParticleTracking, {noFrame}, empty + ": No tracks found: nothing written"},
        {"S-test", &TMainForm::BatchStest, {noFrame, noSpots}, empty + ": No objects above thresold"},
        {"P-test",
         &TMainForm::BatchPtest,
         {noFrame, noSpots},
         good + ", " + empty + ": No objects above thresold (2 records)"},
        {"MS-test",
         &TMainForm::MStest,
         {noFrame, noSpots},
         good + ", " + empty + ": No objects above thresold (2 records)"},
        {"shift-and-shrink", &TMainForm::ShiftShrinkBatch, {noFrame}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::size_t logged = Host().Log().size(), noticed = Host().Notices().size();
        Host().ExpectOpenMany({good, unreadable, empty});
        ASSERT_TRUE(px::test::ClickMenu(MainForm->*c.command));
        EXPECT_EQ(BoxesSince(logged), c.boxes);
        const std::vector<String> notices = NoticesSince(noticed);
        ExpectNamed(notices);
        if (!c.notice.empty()) EXPECT_NE(std::find(notices.begin(), notices.end(), c.notice), notices.end());
    }

    // The playback, stopped in its third round: a record is named once however often it came up.
    const std::size_t logged = Host().Log().size();
    int goodPlays = 0;
    TTrackBar* bar = MainForm->FrameTrackBar;
    bar->OnChange = [&, bar](TObject* s) {
        if (MainForm->playing && bar->Position == MainForm->frNum && MainForm->frNum == 1 &&
            MainForm->filename == good && ++goodPlays == 3)
            px::test::PressKey(MainForm, VK_ESCAPE);
        MainForm->FrameTrackBarChange(s);
    };
    Host().ExpectOpenMany({good, unreadable, empty});
    ASSERT_TRUE(px::test::ClickMenu(MainForm->PlayRecords));
    EXPECT_EQ(goodPlays, 3);
    EXPECT_EQ(BoxesSince(logged), std::vector<Box>{noFrame});

    // Without a display the caption names the record, so that the box prints as "record: text".
    Host().ScreenUnseen = true;
    const std::size_t unseen = Host().Log().size();
    Host().ExpectOpenMany({good, unreadable, empty});
    ASSERT_TRUE(px::test::ClickMenu(MainForm->BatchStest));
    EXPECT_EQ(BoxesSince(unseen),
              (std::vector<Box>{{unreadable, "No complete frame in data file"}, {empty, "No spots"}}));
}

}   // namespace
