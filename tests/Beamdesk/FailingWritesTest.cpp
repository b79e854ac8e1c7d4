// Every writer of the designer against a disk that fills up: each file a writer opens takes N bytes
// and fails after them. The user sees the writer's own message, nothing reports success (the layout
// stays unsaved under its caption), and the earlier file of that name stays whole.
#include "Fixtures.h"
#include "TestDisk.h"
#include "WindowFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace optics;
using beamtest::Beamdesk;
using beamtest::Comp;
using beamtest::TmpPath;

namespace {

TEST_F(Beamdesk, EveryWriterSaysSoAndKeepsTheEarlierFile) {
    Start();
    Place({Comp(otLaser, 50, 60, 180, 10), Comp(otLens, 150.5, 60, 90, 25), Comp(otBlackBar, 300, 60, 90, 50)});
    MainForm->saved = false;
    const String caption = MainForm->Caption;
    struct Writer {
        const char* name;
        const char* file;
        TMenuItem* command;
        const char* message;
        bool exceptionBox;
    };
    const Writer writers[] = {
        {"layout", "fw_layout.pxo", MainForm->SaveAs, "Can not save layout file", false},
        {"picture as BMP", "fw_picture.bmp", MainForm->SaveAsBmp, "Cannot write file", true},
    };
    const std::string old = "earlier";
    auto read = [](const String& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto& host = px::test::Host();
    for (const Writer& w : writers) {
        for (const std::int64_t limit : {0, 100}) {
            SCOPED_TRACE(std::string(w.name) + ", failing after " + std::to_string(limit) + " bytes");
            const String path = TmpPath(w.file);
            std::ofstream(path, std::ios::binary) << old;
            host.Clear();
            host.ExpectSave(path);
            if (w.exceptionBox) host.ExpectException(w.message);
            else host.ExpectMessage(w.message);
            {
                px::test::FailWritesAfter full(limit);
                px::test::ClickMenu(w.command);
            }
            EXPECT_EQ(host.Pending(), 0u) << host.PendingDescription();
            EXPECT_EQ(host.LogOf(TScriptedHost::Kind::Message).size(), w.exceptionBox ? 0u : 1u);
            EXPECT_FALSE(MainForm->saved);
            EXPECT_EQ(String(MainForm->Caption), caption);
            EXPECT_EQ(read(path), old);
        }
    }
    for (const auto& e : std::filesystem::directory_iterator(PX_TEST_TMP))
        EXPECT_NE(e.path().extension(), ".tmp") << "a temporary file was left: " << e.path();
}

}   // namespace
