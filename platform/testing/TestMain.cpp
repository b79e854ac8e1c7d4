// main() of every test binary: headless by default, with a private runtime folder. Before every test a
// scripted dialog host is installed and timers run on a virtual clock; after it, answers the test
// scripted but the program never asked for fail the test. A test stuck for 120 s is aborted.
#include "Forms.h"
#include "TestDriver.h"
#include "TestTmp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

constexpr unsigned kWatchdogSeconds = 120;
char g_testName[512] = "";

extern "C" void OnWatchdog(int) {
    const char head[] = "\nwatchdog: test ";
    const char tail[] = " ran longer than 120 s (waiting for input or a dialog?); aborting\n";
    [[maybe_unused]] ssize_t r = write(2, head, sizeof head - 1);
    r = write(2, g_testName, std::strlen(g_testName));
    r = write(2, tail, sizeof tail - 1);
    std::abort();
}

class PlatformListener : public testing::EmptyTestEventListener {
public:
    void OnTestStart(const testing::TestInfo& info) override {
        std::snprintf(g_testName, sizeof g_testName, "%s.%s", info.test_suite_name(), info.name());
        alarm(kWatchdogSeconds);
        px::test::UseVirtualTime(true);
        px::test::InstallScriptedHost([](const String& msg) { ADD_FAILURE() << "dialog host: " << msg; });
    }
    void OnTestEnd(const testing::TestInfo&) override {
        auto& host = px::test::Host();
        if (host.Pending() > 0) ADD_FAILURE() << "scripted dialog answers left unused: " << host.PendingDescription();
        host.Clear();
        px::test::SetScreenSize(0, 0);
        px::test::SetFrameMargins(0, 0, 0, 0);
        alarm(0);
    }
};

std::string g_tmpDir;

void RemoveTmpDir() {
    if (g_tmpDir.empty() || std::getenv("PX_KEEP_TEST_TMP")) return;
    std::error_code ec;
    std::filesystem::remove_all(g_tmpDir, ec);
}

}   // namespace

// <base>/<pid>, made on first use and removed when the process ends (kept with PX_KEEP_TEST_TMP set).
const char* PxTestTmpDir() {
    if (g_tmpDir.empty()) {
#ifdef PX_TEST_TMP_BASE
        const std::filesystem::path base = PX_TEST_TMP_BASE;
#else
        const std::filesystem::path base = std::filesystem::temp_directory_path() / "px-test";
#endif
        g_tmpDir = (base / std::to_string(getpid())).string();
        std::filesystem::create_directories(g_tmpDir);
        std::atexit(RemoveTmpDir);
    }
    return g_tmpDir.c_str();
}

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("XDG_RUNTIME_DIR")) {
        auto dir = std::filesystem::temp_directory_path() / ("px-xdg-" + std::to_string(getuid()));
        std::filesystem::create_directories(dir);
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    testing::InitGoogleTest(&argc, argv);
    std::signal(SIGALRM, OnWatchdog);
    testing::UnitTest::GetInstance()->listeners().Append(new PlatformListener);
    return RUN_ALL_TESTS();
}
