/*
 * Tests px::ReplaceFileContents and px::FileReplacer, which write new bytes for a file so that the
 * target changes only once everything is written. Checks cover kept permissions, links followed
 * and kept as links, old contents kept after a failed or abandoned write, and special files and
 * folders refused. Each test starts with a fresh folder from Dir and ends with ExpectOnly, which
 * makes sure no extra file is left. FileSizeLimit and FailWritesAfter make writes fail for as long
 * as they are in scope.
 */
#include "FileReplace.h"
#include "TestDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Dir(const char* name) {
    // Removes any folder of that name left under PX_TEST_TMP by an earlier run, so each test
    // starts empty.
    const fs::path d = fs::path(PX_TEST_TMP) / name;
    fs::remove_all(d);
    fs::create_directories(d);
    return d.string();
}

std::string Read(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    // Reads the whole file in binary mode; a missing file reads as "".
    return {std::istreambuf_iterator<char>(f), {}};
}

void Write(const std::string& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

// Only the named files stay in the folder: no temporary file is left behind.
void ExpectOnly(const std::string& dir, std::initializer_list<std::string> names) {
    // Each entry not in names fails; the count then catches listed names that are missing.
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        ++n;
        EXPECT_NE(std::find(names.begin(), names.end(), e.path().filename().string()), names.end()) << e.path();
    }
    EXPECT_EQ(n, names.size());
}

}   // namespace

TEST(FileReplace, NewAndExistingFilesGetTheWholeContentsAndKeepTheirMode) {
    const std::string d = Dir("replace-plain");
    const std::string p = d + "/a.bin";
    ASSERT_EQ(px::ReplaceFileContents(p, "first"), px::ReplaceStatus::Ok);
    EXPECT_EQ(Read(p), "first");
    // Mode 0640 (owner read/write, group read) set between the two writes must survive the second
    // replacement.
    fs::permissions(p, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ASSERT_EQ(px::ReplaceFileContents(p, "second"), px::ReplaceStatus::Ok);
    EXPECT_EQ(Read(p), "second");
    EXPECT_EQ(fs::status(p).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ExpectOnly(d, {"a.bin"});
}

TEST(FileReplace, SymbolicLinksStayLinksAndTheirTargetsGetTheBytes) {
    const std::string d = Dir("replace-links");
    fs::create_directories(d + "/shared");
    Write(d + "/shared/data.bin", "old");
    fs::create_symlink("shared/data.bin", d + "/rel");       // relative link
    // chain → rel → shared/data.bin. Writing through two links changes the final file and both
    // stay links. The dangling link gets its target created.
    fs::create_symlink(d + "/rel", d + "/chain");            // link to a link
    fs::create_symlink("shared/new.bin", d + "/dangling");   // target not there yet
    ASSERT_EQ(px::ReplaceFileContents(d + "/chain", "new"), px::ReplaceStatus::Ok);
    EXPECT_TRUE(fs::is_symlink(d + "/chain"));
    EXPECT_TRUE(fs::is_symlink(d + "/rel"));
    EXPECT_EQ(Read(d + "/shared/data.bin"), "new");
    ASSERT_EQ(px::ReplaceFileContents(d + "/dangling", "made"), px::ReplaceStatus::Ok);
    EXPECT_TRUE(fs::is_symlink(d + "/dangling"));
    EXPECT_EQ(Read(d + "/shared/new.bin"), "made");
    ExpectOnly(d + "/shared", {"data.bin", "new.bin"});
}

TEST(FileReplace, AFailedWriteLeavesTargetAndLinkAsTheyWere) {
    const std::string d = Dir("replace-full");
    Write(d + "/t.bin", "earlier contents");
    fs::create_symlink("t.bin", d + "/link");
    // 64 KiB against a 4096-byte limit, so the write fails with WriteError.
    const std::string big(64 * 1024, 'x');
    px::ReplaceStatus s;
    {
        px::test::FileSizeLimit limit(4096);
        s = px::ReplaceFileContents(d + "/link", big);
    }
    EXPECT_EQ(s, px::ReplaceStatus::WriteError);
    EXPECT_TRUE(fs::is_symlink(d + "/link"));
    EXPECT_EQ(Read(d + "/t.bin"), "earlier contents");
    ExpectOnly(d, {"t.bin", "link"});
}

TEST(FileReplace, TargetsThatAreNoRegularFileAreRefused) {
    const std::string d = Dir("replace-special");
    fs::create_directories(d + "/folder");
    EXPECT_EQ(px::ReplaceFileContents(d + "/folder", "x"), px::ReplaceStatus::NotRegularFile);
    if (fs::is_character_file("/dev/null")) {
        fs::create_symlink("/dev/null", d + "/null");
        EXPECT_EQ(px::ReplaceFileContents(d + "/null", "x"), px::ReplaceStatus::NotRegularFile);
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
    // Folders that do not exist give OpenFailed, not NotRegularFile.
    EXPECT_EQ(px::ReplaceFileContents(d + "/missing/dir/f", "x"), px::ReplaceStatus::OpenFailed);
}

TEST(FileReplace, DestroyedWithoutCommitKeepsTheTarget) {
    const std::string d = Dir("replace-abort");
    Write(d + "/t.bin", "kept");
    {
        // Opened and written but destroyed without a commit, so the target and the folder stay as
        // they were.
        px::FileReplacer r;
        ASSERT_EQ(r.Open(d + "/t.bin"), px::ReplaceStatus::Ok);
        ASSERT_TRUE(r.Write("partial", 7));
    }
    EXPECT_EQ(Read(d + "/t.bin"), "kept");
    ExpectOnly(d, {"t.bin"});
}

// The test hook: every replacement stream takes N bytes, then fails (at the write or at the flush),
// whatever way the writer writes; the bytes before the limit are on disk for CommitFirst.
TEST(FileReplace, WriteLimitFailsEveryWayOfWritingAfterItsBytes) {
    const std::string d = Dir("replace-limit");
    Write(d + "/t.bin", "earlier contents");
    {
        // Ten bytes pass per stream: 11 bytes fail and exactly 10 succeed.
        px::test::FailWritesAfter limit(10);
        EXPECT_EQ(px::ReplaceFileContents(d + "/t.bin", std::string(11, 'x')), px::ReplaceStatus::WriteError);
        EXPECT_EQ(px::ReplaceFileContents(d + "/t.bin", std::string(10, 'y')), px::ReplaceStatus::Ok);
        EXPECT_EQ(Read(d + "/t.bin"), std::string(10, 'y'));

        px::FileReplacer r;   // stdio straight on File(): the error shows at the flush
        ASSERT_EQ(r.Open(d + "/t.bin"), px::ReplaceStatus::Ok);
        // Seven bytes fit under the limit and are flushed, so ftello reports 7.
        EXPECT_EQ(std::fputs("0123456", r.File()), 1);
        ASSERT_EQ(std::fflush(r.File()), 0);
        const long long flushed = ftello(r.File());
        EXPECT_EQ(flushed, 7);
        // These six bytes would make 13, past 10. stdio buffers them, so the error shows at fflush
        // as ENOSPC.
        std::fprintf(r.File(), "%s", "789abc");
        EXPECT_NE(std::fflush(r.File()), 0);
        EXPECT_EQ(errno, ENOSPC);
        // Commits only the first 7 bytes, the ones written before the limit.
        EXPECT_EQ(r.CommitFirst(flushed), px::ReplaceStatus::Ok);
        EXPECT_EQ(Read(d + "/t.bin"), "0123456");
    }
    // Once the limit is out of scope, a 100-byte write succeeds again.
    EXPECT_EQ(px::ReplaceFileContents(d + "/t.bin", std::string(100, 'z')), px::ReplaceStatus::Ok);
    ExpectOnly(d, {"t.bin"});
}
