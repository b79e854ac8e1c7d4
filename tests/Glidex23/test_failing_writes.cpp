// Every writer of the track-statistics program against a disk that fills up: each file a writer opens
// takes N bytes and fails after them. The user sees the writer's own message, nothing reports success,
// and the earlier file of that name stays whole.
#include "GlidexFiles.h"
#include "RunningGlidex.h"
#include "ScriptedHost.h"
#include "TestDisk.h"
#include "TestDriver.h"

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

class GlidexFailingWrites : public RunningGlidex {};

TEST_F(GlidexFailingWrites, EveryWriterSaysSoAndKeepsTheEarlierFile) {
    Walks(4, 30, {});
    for (int i = 0; i < 4; ++i) f->spot[i].selected = true;
    struct Writer {
        const char* name;
        const char* file;
        std::function<void()> start;
        const char* message;
    };
    const Writer writers[] = {
        {"tracks as PXI", "tracks.pxi", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveData)); },
         "Can not open file to write data"},
        {"graphs as BMP", "graphs.bmp", [this] { ASSERT_TRUE(px::test::ClickMenu(f->SaveAsBMP)); }, "File Writing Error"},
        {"Dlat and step speeds", "steps.txt", [this] { f->SaveDlatInstVelDataClick(nullptr); }, "File Writing Error"},
    };
    const std::string dir = glidextest::TempDir("failing_writes");
    const std::string old = "earlier";
    auto& host = px::test::Host();
    for (const Writer& w : writers) {
        for (const std::int64_t limit : {0, 100}) {
            SCOPED_TRACE(std::string(w.name) + ", failing after " + std::to_string(limit) + " bytes");
            const std::string path = dir + "/" + w.file;
            glidextest::WriteText(path, old);
            host.Clear();
            host.ExpectSave(path).ExpectMessage(w.message);
            {
                px::test::FailWritesAfter full(limit);
                w.start();
            }
            EXPECT_EQ(host.Pending(), 0u) << host.PendingDescription();
            EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Message).size(), 1u);
            EXPECT_EQ(glidextest::ReadText(path), old);
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), &w - writers + 1)
                << "a temporary file was left";
        }
    }
}

}  // namespace
