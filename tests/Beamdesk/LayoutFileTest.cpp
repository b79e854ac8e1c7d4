// Layout file records: byte layout, limits, partial and missing files, command-line names.
#include "optics/LayoutFile.h"

#include "Fixtures.h"
#include "TestDisk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

using namespace optics;
using beamtest::TmpPath;

namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, so a size
// check then fails instead of the test crashing.
std::vector<unsigned char> Bytes(const String& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// Two records make 160 bytes, so one record is 80 bytes: Xpos is the double at offset 0, beam_num
// starts at 64, next1 at 72 and grid at 76. The read must give back the written bytes exactly, and
// slots past the count keep their defaults.
TEST(LayoutFile, RecordBytesAndRoundTrip) {
    static OPTICAL_COMPONENT t[kTableSlots];
    FillDefaultSlots(t);
    t[0].Xpos = 123.5;
    t[0].beam_num = 7;
    t[0].next1 = -3;
    // A grid byte of 2 is written and read unchanged, yet SnapsToGrid is false for it below.
    t[0].grid = 2;   // any byte from a file is kept
    t[1].type = otBlackBar;
    String path = TmpPath("layout_roundtrip.pxo");
    ASSERT_TRUE(WriteLayoutFile(path, t, 2));
    std::vector<unsigned char> b = Bytes(path);
    ASSERT_EQ(b.size(), 160u);
    double x;
    std::memcpy(&x, &b[0], 8);
    EXPECT_EQ(x, 123.5);
    EXPECT_EQ(b[64], 7);
    // -3 in two's complement has 0xFD as its low byte, so next1 is stored low byte first.
    EXPECT_EQ(b[72], 0xFD);
    EXPECT_EQ(b[76], 2);
    // Byte 77 carries the 1 that FillDefaultSlots left in slot 0.
    EXPECT_EQ(b[77], 1);

    static OPTICAL_COMPONENT r[kTableSlots];
    FillDefaultSlots(r);
    LayoutRead res = ReadLayoutFile(path, r);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.count, 2);
    EXPECT_EQ(std::memcmp(r, t, 2 * sizeof(OPTICAL_COMPONENT)), 0);
    EXPECT_FALSE(SnapsToGrid(r[0]));
    // Default slot i has Xpos 100 + i, so 102 shows that slot 2 was not written.
    EXPECT_EQ(r[2].Xpos, 102);   // untouched
}

// 203 records go in, and at most 200 are counted. Record 201 (Xpos 1200) still lands in slot 200,
// so the table needs at least 201 slots.
TEST(LayoutFile, LimitsPartialAndMissingFiles) {
    static OPTICAL_COMPONENT t[203];
    for (int i = 0; i < 203; ++i) {
        t[i] = DefaultSlot(0);
        t[i].Xpos = 1000 + i;
    }
    String path = TmpPath("layout_202.pxo");
    ASSERT_TRUE(WriteLayoutFile(path, t, 203));
    static OPTICAL_COMPONENT r[kTableSlots];
    FillDefaultSlots(r);
    LayoutRead res = ReadLayoutFile(path, r);
    EXPECT_EQ(res.count, 200);
    EXPECT_EQ(r[199].Xpos, 1199);
    EXPECT_EQ(r[200].Xpos, 1200);   // the 201st record in the spare slot, uncounted

    // Two records and part of a third: the partial record leaves its slot alone.
    ASSERT_TRUE(WriteLayoutFile(path, t, 3));
    // 170 bytes is two whole 80-byte records plus 10 bytes of the third. The read counts 2 and
    // still reports success.
    std::filesystem::resize_file(path, 170);
    FillDefaultSlots(r);
    res = ReadLayoutFile(path, r);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.count, 2);
    EXPECT_EQ(r[2].Xpos, 102);

    // A path in a folder that does not exist makes the read fail with count 0 and makes the write
    // return false.
    res = ReadLayoutFile(TmpPath("no_such_dir/none.pxo"), r);
    EXPECT_FALSE(res.ok);
    EXPECT_EQ(res.count, 0);
    EXPECT_FALSE(WriteLayoutFile(TmpPath("no_such_dir/none.pxo"), t, 1));
}

// Writing zero records makes a zero-byte file, and reading it succeeds with count 0. The table
// keeps its defaults, e.g. t[0].Xpos 100.
TEST(LayoutFile, EmptyTableAndEmptyFile) {
    static OPTICAL_COMPONENT t[kTableSlots];
    FillDefaultSlots(t);
    String path = TmpPath("layout_empty.pxo");
    ASSERT_TRUE(WriteLayoutFile(path, t, 0));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);
    LayoutRead res = ReadLayoutFile(path, t);
    EXPECT_TRUE(res.ok);
    EXPECT_EQ(res.count, 0);
    EXPECT_EQ(t[0].Xpos, 100);
}

// A failed read leaves the table alone; a failed write leaves the previous file and no stray
// temporary file.
TEST(LayoutFile, FailuresKeepTableAndPreviousFile) {
    // The folder is named like a layout file, so both the read and the write reach the file-level
    // failure paths.
    static OPTICAL_COMPONENT t[kTableSlots];
    FillDefaultSlots(t);
    const String dir = TmpPath("layout_dir.pxo");   // a folder opens for reading but cannot be read
    std::filesystem::create_directories(dir);
    EXPECT_FALSE(ReadLayoutFile(dir, t).ok);
    EXPECT_EQ(t[0].Xpos, 100);
    EXPECT_FALSE(WriteLayoutFile(dir, t, 1));   // cannot replace a folder
    EXPECT_TRUE(std::filesystem::is_directory(dir));

    std::filesystem::remove_all(TmpPath("keep"));
    std::filesystem::create_directories(TmpPath("keep"));
    const String path = TmpPath("keep/layout.pxo");
    ASSERT_TRUE(WriteLayoutFile(path, t, 3));
    bool written;
    {
        // The previous file holds 3 records (240 bytes); writing 2 records needs 160, which passes
        // the 100-byte limit. The old 240 bytes must survive, and the folder must still hold just
        // that one file.
        px::test::FileSizeLimit full(100);   // the disk fills up after 100 bytes
        written = WriteLayoutFile(path, t, 2);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(std::filesystem::file_size(path), 240u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(TmpPath("keep")), {}), 1);
}

// A link keeps being a link and its target gets the records; a device node is not replaced.
TEST(LayoutFile, LinksAreFollowedAndDeviceNodesRefused) {
    // The relative link target resolves from the link's own folder. After writing 2 records
    // through the link, the target is 160 bytes and the link is still a symlink.
    static OPTICAL_COMPONENT t[kTableSlots];
    FillDefaultSlots(t);
    std::filesystem::remove_all(TmpPath("links"));
    std::filesystem::create_directories(TmpPath("links/shared"));
    const String target = TmpPath("links/shared/table.pxo"), link = TmpPath("links/table.pxo");
    ASSERT_TRUE(WriteLayoutFile(target, t, 3));
    std::filesystem::create_symlink("shared/table.pxo", link);
    ASSERT_TRUE(WriteLayoutFile(link, t, 2));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::file_size(target), 160u);
    {
        // A write that fails through the link leaves both the link and the target's 2 records
        // unchanged.
        px::test::FileSizeLimit full(100);
        EXPECT_FALSE(WriteLayoutFile(link, t, 3));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::file_size(target), 160u);

    // The rest needs a character device at /dev/null; without one the test is skipped, not failed.
    if (!std::filesystem::is_character_file("/dev/null")) GTEST_SKIP() << "no /dev/null";
    const String node = TmpPath("links/null.pxo");
    std::filesystem::create_symlink("/dev/null", node);
    // The link points at a character device, so the write is refused and neither the device nor
    // the link is replaced.
    EXPECT_FALSE(WriteLayoutFile(node, t, 1));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(std::filesystem::is_symlink(node));
}

// The check ignores case and looks only at a final ".pxo". A bare ".pxo" matches, "pxo" without
// the dot does not, and a further suffix after it does not.
TEST(LayoutFile, CommandLineNames) {
    EXPECT_TRUE(IsLayoutFileName("a.pxo"));
    EXPECT_TRUE(IsLayoutFileName("/x/BENCH.PXO"));
    EXPECT_TRUE(IsLayoutFileName(".pxo"));
    EXPECT_FALSE(IsLayoutFileName("pxo"));
    EXPECT_FALSE(IsLayoutFileName("a.pxv"));
    EXPECT_FALSE(IsLayoutFileName("a.pxo.bak"));
}

}   // namespace
