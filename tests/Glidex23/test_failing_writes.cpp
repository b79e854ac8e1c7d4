// Every writer of the track-statistics program against a disk that fills up: each file a writer opens
// takes N bytes and fails after them. The user sees the writer's own message, nothing reports success,
// and the earlier file of that name stays whole.
#include "GlidexFiles.h"
#include "Graph.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDisk.h"
#include "TestDriver.h"

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// Uses the running main window of the shared fixture.
class GlidexFailingWrites : public RunningGlidex {};

TEST_F(GlidexFailingWrites, EveryWriterSaysSoAndKeepsTheEarlierFile) {
    constexpr int kTracks = 60;
    Walks(kTracks, 30, {});
    for (int i = 0; i < kTracks; ++i) f->spot[i].selected = true;
    // Per-track results the class tables read: six Dlat classes of ten tracks each.
    auto results = [this] {
        for (int i = 0; i < kTracks; ++i) {
            glidex::SPOT& t = f->spot[i];
            t.Dlat = float(f->DlatBin * (i % 6 + 0.5));
            t.intens = 1000.0f + 10.0f * float(i);
            t.stopTime[0] = 5 + i;
        }
    };
    struct Writer {
        const char* name;
        const char* file;
        std::function<void()> start;
        const char* message;
    };
    const Writer writers[] = {
        {"tracks as PXI", "tracks.pxi", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveData)); },
         "Can not open file to write data"},
        {"graphs as BMP", "graphs.bmp", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveAsBMP)); },
         "File Writing Error"},
        {"Dlat and step speeds", "steps.txt", [this] { f->SaveDlatInstVelDataClick(nullptr); }, "File Writing Error"},
        {"intensity, X and Y as text", "ixy.txt", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntData)); },
         "File Writing Error"},
        {"X and Y as text", "xy.txt", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveXYdata)); },
         "File Writing Error"},
        {"intensities as text", "int.txt", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveIntensityData)); },
         "File Writing Error"},
        {"columns with time", "columns.txt",
         [this] {
             // Both options are switched off again afterwards, so the writers that follow run with
             // them off.
             f->SaveXYIntColumns->Checked = f->PutTimeInTXTfile->Checked = true;
             ASSERT_TRUE(px::test::ClickMenu(f->SaveXYIntData));
             f->SaveXYIntColumns->Checked = f->PutTimeInTXTfile->Checked = false;
         },
         "File Writing Error"},
        {"MSD table", "msd.txt", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveMSDdT)); }, "File Writing Error"},
        {"track graph as text", "track.txt",
         [this] {
             // The graph window shows track 0 before its text is saved.
             f->curSpot = 0;
             GraphForm->ShowTrack(f->spot[0]);
             ASSERT_TRUE(px::test::ClickMenu(GraphForm->SaveDataAsTXT));
         },
         "Can not open file to write data"},
        {"graphs as text", "graphs.txt", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveDistAsTXT)); },
         "Can not open file to write data"},
        {"intensity per Dlat class", "dlat_int.txt",
         [this, &results] {
             results();
             f->L_ShowDlat->Checked = true;
             ASSERT_TRUE(px::test::ClickMenu(f->SaveDlatVersInt));
         },
         "File Writing Error"},
        {"Dlat per track length", "dlat_len.txt",
         [this, &results] {
             results();
             // Track lengths run from 2 to 13.
             for (int i = 0; i < kTracks; ++i) f->spot[i].len = 2 + i % 12;
             f->L_ShowDlat->Checked = true;
             ASSERT_TRUE(px::test::ClickMenu(f->SaveDlatVerLen));
         },
         "File Writing Error"},
        {"stopping times", "stops.txt",
         [this, &results] {
             results();
             f->StoppingSpots->Checked = true;
             ASSERT_TRUE(px::test::ClickMenu(f->SaveStopTimes));
             f->StoppingSpots->Checked = false;
         },
         "File Writing Error"},
    };
    const std::string dir = glidextest::TempDir("failing_writes");
    const std::string old = "earlier";
    auto& host = px::test::Host();
    for (const Writer& w : writers) {
        // A limit of 0 fails on the first byte; 100 fails after some data has been written.
        for (const std::int64_t limit : {0, 100}) {
            SCOPED_TRACE(std::string(w.name) + ", failing after " + std::to_string(limit) + " bytes");
            const std::string path = dir + "/" + w.file;
            // These earlier contents must survive the failed write.
            glidextest::WriteText(path, old);
            host.Clear();
            // The scripted host answers one save dialog with path and expects one message with the
            // writer's own text.
            host.ExpectSave(path).ExpectMessage(w.message);
            {
                // Writes fail only inside this block; the limit is lifted before the checks run.
                px::test::FailWritesAfter full(limit);
                w.start();
            }
            // Both scripted expectations were used up.
            EXPECT_EQ(host.Pending(), 0u) << host.PendingDescription();
            // Exactly one message was shown, so nothing else, such as a success report, appeared.
            EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Message).size(), 1u);
            EXPECT_EQ(glidextest::ReadText(path), old);
            // Each writer so far has left exactly its own file, so the count after writer k is k +
            // 1; any extra entry is a leftover.
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), &w - writers + 1)
                << "a temporary file was left";
        }
    }
}

// The binding tables, on six bound pairs: each partner joins its lead track four frames after its
// own start and stays with it to the end.
TEST_F(GlidexFailingWrites, BindingTablesSaySoAndKeepTheEarlierFile) {
    f->format2016 = true;
    for (int k = 0; k < 6; ++k) {
        glidex::SPOT& lead = Track(2 * k, 0, 30, 1 + 10.0f * float(k), 1);
        glidex::SPOT& partner = Track(2 * k + 1, 5, 20, 1.05f + 10.0f * float(k), 1);
        // The partner's first four points sit apart from the lead; from point 4 on, each copies
        // the lead's X five places later.
        for (int q = 0; q < 20; ++q) partner.X[q] = q < 4 ? 5 + 10.0f * float(k) : lead.X[q + 5];
        lead.intens = 123.9f;
    }
    f->objNum = 12;
    f->CalcDist(f->spot);
    auto& host = px::test::Host();
    host.Clear();
    // FindDualTracks is expected to show the message "6", matching the six pairs.
    host.ExpectMessage("6");
    f->FindDualTracksClick(nullptr);
    ASSERT_TRUE(f->dualsDone);
    f->dTime = 0.03;
    for (int k = 0; k < 6; ++k) f->spot[2 * k].intRatio = 0.5f;   // in the bound-time table

    struct Writer {
        const char* name;
        // A pointer to a menu-item member, so one loop can click each writer through f->*w.item.
        TMenuItem* TMainForm::*item;
    };
    const Writer writers[] = {
        {"time before binding", &TMainForm::SaveTimeBeforeBinding},
        {"bound time", &TMainForm::SaveBoundTime},
        {"binding traces", &TMainForm::SaveGreenBindingSpots},
        {"splitting traces", &TMainForm::SaveGreenSplittingSpots},
    };
    const std::string dir = glidextest::TempDir("failing_binding_writes");
    const std::string old = "earlier";
    for (const Writer& w : writers) {
        for (const std::int64_t limit : {0, 100}) {
            SCOPED_TRACE(std::string(w.name) + ", failing after " + std::to_string(limit) + " bytes");
            // Files are named after the writer's index, 0.txt to 3.txt.
            const std::string path = dir + "/" + std::to_string(&w - writers) + ".txt";
            glidextest::WriteText(path, old);
            host.Clear();
            host.ExpectSave(path).ExpectMessage("File Writing Error");
            {
                px::test::FailWritesAfter full(limit);
                // The click itself must succeed; only the writing is made to fail.
                ASSERT_TRUE(px::test::ClickMenu(f->*w.item));
            }
            EXPECT_EQ(host.Pending(), 0u) << host.PendingDescription();
            EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Message).size(), 1u);
            // The earlier file must still hold its contents after the failed write.
            EXPECT_EQ(glidextest::ReadText(path), old);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), &w - writers + 1)
                << "a temporary file was left";
        }
    }
}

}   // namespace
