/*
 * Tests how TBitmap reads and writes BMP files: the exact header fields and row layout of saved
 * bytes, round trips through bytes and files, refusal of damaged or unsupported files without
 * touching the bitmap, and saving and error handling at the file level. U16, U32 and Set32 read
 * and patch little-endian header fields in a byte vector. Fill gives every bitmap predictable
 * pixel bytes, and Content takes a snapshot of rows and palette that can be compared. Most tests
 * start from SaveToBytes of a filled bitmap and then truncate or patch it, so their offsets follow
 * the 14-byte file header and 40-byte info header that the first test checks.
 */
#include "Graphics.h"
#include "TestDisk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>

namespace {

// Reads a little-endian 16-bit value at byte offset at; bytes at and at+1 must exist, because
// vector indexing does no bounds check. For example, {0x18, 0x00} gives 24.
unsigned U16(const std::vector<BYTE>& v, size_t at) { return unsigned(v[at]) | unsigned(v[at + 1]) << 8; }
// Little-endian 32-bit read, lowest byte first; four bytes from at must exist.
std::uint32_t U32(const std::vector<BYTE>& v, size_t at) {
    return std::uint32_t(v[at]) | std::uint32_t(v[at + 1]) << 8 | std::uint32_t(v[at + 2]) << 16 |
           std::uint32_t(v[at + 3]) << 24;
}
// Stores x as four little-endian bytes. Set32(v, 22, uint32_t(-4)) writes FC FF FF FF, which a
// signed 32-bit height field reads as -4.
void Set32(std::vector<BYTE>& v, size_t at, std::uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + size_t(i)] = BYTE(x >> (8 * i));
}

// Every byte of every row that holds pixels, and the palette.
std::vector<BYTE> Content(const TBitmap& b) {
    // Only the width*bpp/8 bytes that hold pixels are taken from each row, so bytes past the
    // pixels in a row never enter the comparison.
    std::vector<BYTE> v;
    for (int y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<const BYTE*>(b.ScanLine(y));
        v.insert(v.end(), row, row + b.GetWidth() * b.BitsPerPixel() / 8);
    }
    // For 8-bit bitmaps, one byte per palette entry is appended: bits 16..23 of GetPaletteColor,
    // for example 0x12 from 0x00123456.
    if (b.BitsPerPixel() == 8)
        for (int i = 0; i < 256; ++i) v.push_back(BYTE(b.GetPaletteColor(i) >> 16));
    return v;
}

// Each pixel byte becomes y*50+i+1 truncated to a byte, so rows differ and rows stored in the
// wrong order show up. Row 1, byte 2 gets 53. In 32-bit bitmaps every fourth byte (i%4==3) stays
// 0, which matches the cleared unused byte the loader gives back.
void Fill(TBitmap& b) {
    for (int y = 0; y < b.GetHeight(); ++y) {
        auto* row = static_cast<BYTE*>(b.ScanLine(y));
        for (int i = 0; i < b.GetWidth() * b.BitsPerPixel() / 8; ++i)
            row[i] = (b.BitsPerPixel() == 32 && i % 4 == 3) ? 0 : BYTE(y * 50 + i + 1);
    }
}

// Expected values for one format: stride is the file row size rounded up to a multiple of 4,
// offBits is where pixel data starts, and colours is the colours-used field.
struct HeaderCase {
    TPixelFormat format;
    int width, height;
    unsigned bpp;
    std::uint32_t stride, offBits, colours;
};

TEST(Bmp, WritesExactHeaderAndPaddedBottomUpRows) {
    // 3 pixels × 3 bytes = 9 bytes, padded to 12. 3 × 4 = 12 bytes, no padding. 5 × 1 = 5 bytes,
    // padded to 8. For 8 bits, 256 palette entries of 4 bytes move the pixels from 54 to 1078.
    const HeaderCase cases[] = {
        {pf24bit, 3, 2, 24, 12, 54, 0},
        {pf32bit, 3, 2, 32, 12, 54, 0},
        {pf8bit, 5, 3, 8, 8, 54 + 1024, 256},
    };
    for (const auto& c : cases) {
        TBitmap b(c.width, c.height, c.format);
        Fill(b);
        if (c.format == pf8bit) b.SetPaletteColor(1, 0x00123456);
        const std::vector<BYTE> f = b.SaveToBytes();
        // For the 24-bit case the file is 54 + 12*2 = 78 bytes.
        ASSERT_EQ(f.size(), c.offBits + c.stride * std::uint32_t(c.height));
        EXPECT_EQ(f[0], 'B');
        EXPECT_EQ(f[1], 'M');
        // Standard BMP layout: file size at 2, reserved at 6, data offset at 10, header size 40 at
        // 14, width, height, planes, bit count, compression 0 (none) at 30, image size at 34, and
        // colours used at 46.
        EXPECT_EQ(U32(f, 2), f.size());
        EXPECT_EQ(U32(f, 6), 0u);
        EXPECT_EQ(U32(f, 10), c.offBits);
        EXPECT_EQ(U32(f, 14), 40u);
        EXPECT_EQ(std::int32_t(U32(f, 18)), c.width);
        EXPECT_EQ(std::int32_t(U32(f, 22)), c.height);   // positive: bottom-up
        EXPECT_EQ(U16(f, 26), 1u);
        EXPECT_EQ(U16(f, 28), c.bpp);
        EXPECT_EQ(U32(f, 30), 0u);
        EXPECT_EQ(U32(f, 34), c.stride * std::uint32_t(c.height));
        EXPECT_EQ(U32(f, 46), c.colours);
        if (c.format == pf8bit) {
            // Palette entries start at 54, four bytes each, so entry 1 is at 58 and entry 200 is
            // at 854. Entry 200 was never set, and each of its channels is expected to be 200
            // (0xC8).
            EXPECT_EQ(U32(f, 54 + 4), 0x00123456u);   // B,G,R,0 of entry 1
            EXPECT_EQ(U32(f, 54 + 4 * 200), 0x00C8C8C8u);
        }
        const size_t rowBytes = size_t(c.width) * c.bpp / 8;
        for (int y = 0; y < c.height; ++y) {
            // A positive height stores the bottom row first, so bitmap row y is file row
            // height-1-y. With height 2, row 0 sits at offBits+stride.
            const BYTE* fileRow = f.data() + c.offBits + size_t(c.height - 1 - y) * c.stride;
            auto* row = static_cast<const BYTE*>(b.ScanLine(y));
            EXPECT_EQ(std::vector<BYTE>(fileRow, fileRow + rowBytes), std::vector<BYTE>(row, row + rowBytes));
            // The padding bytes between rowBytes and stride must be zero, for example bytes 9..11
            // of each 24-bit row.
            for (size_t pad = rowBytes; pad < c.stride; ++pad) EXPECT_EQ(fileRow[pad], 0) << "padding";
        }

        // Loading into a default-constructed bitmap must give back the format, the size, and every
        // pixel and palette byte.
        TBitmap back;
        back.LoadFromBytes(f);
        EXPECT_EQ(back.GetPixelFormat(), c.format);
        EXPECT_EQ(back.GetWidth(), c.width);
        EXPECT_EQ(back.GetHeight(), c.height);
        EXPECT_EQ(Content(back), Content(b));
    }
}

TEST(Bmp, FileRoundTripAndTopDownRows) {
    TBitmap b(7, 4, pf24bit);
    Fill(b);
    const String path = String(PX_TEST_TMP) + "/bmp_roundtrip.bmp";
    b.SaveToFile(path);
    TBitmap back;
    back.LoadFromFile(path);
    EXPECT_EQ(Content(back), Content(b));

    // the same picture stored top-down (negative height, rows in screen order)
    std::vector<BYTE> f = b.SaveToBytes();
    // Seven 24-bit pixels take 21 bytes, padded to 24. There is no palette, so pixels start at 54.
    const size_t stride = 24, off = 54;
    std::vector<BYTE> td = f;
    // A negative height means rows are stored top-down. The loop moves file row 3-r to slot r; for
    // r=0 it copies bytes 126..149, the last stored row and so the top of the picture.
    Set32(td, 22, std::uint32_t(-4));
    for (size_t r = 0; r < 4; ++r)
        std::copy(f.begin() + std::ptrdiff_t(off + (3 - r) * stride),
                  f.begin() + std::ptrdiff_t(off + (4 - r) * stride), td.begin() + std::ptrdiff_t(off + r * stride));
    TBitmap top;
    top.LoadFromBytes(td);
    EXPECT_EQ(Content(top), Content(b));

    // 32-bit pixels read with their unused byte cleared
    TBitmap b32(2, 1, pf32bit);
    // Byte 57 is the unused fourth byte of pixel 0. The expected 0x00FFFFFF also requires the new
    // bitmap's first three bytes to be FF.
    std::vector<BYTE> f32 = b32.SaveToBytes();
    f32[54 + 3] = 0xFF;
    b32.LoadFromBytes(f32);
    EXPECT_EQ(static_cast<const DWORD*>(b32.ScanLine(0))[0], 0x00FFFFFFu);
}

TEST(Bmp, RefusesBadFilesAndKeepsTheBitmap) {
    TBitmap good(3, 3, pf8bit);
    Fill(good);
    // A 3×3 8-bit file: rows of 3 bytes padded to 4, so 1078 + 12 = 1090 bytes in total.
    const std::vector<BYTE> f = good.SaveToBytes();

    struct Bad {
        const char* what;
        std::vector<BYTE> bytes;
    };
    std::vector<Bad> bad;
    bad.push_back({"empty", {}});
    bad.push_back({"truncated pixels", std::vector<BYTE>(f.begin(), f.end() - 1)});
    // Thirty bytes end inside the info header; sixty bytes hold the headers plus one and a half
    // palette entries.
    bad.push_back({"truncated header", std::vector<BYTE>(f.begin(), f.begin() + 30)});
    bad.push_back({"truncated palette", std::vector<BYTE>(f.begin(), f.begin() + 60)});
    // Copies the good file and overwrites the low bytes of v little-endian at at; bytes sets the
    // field width, 1 for the magic letter and 2 for planes and bit count.
    auto patched = [&](const char* what, size_t at, std::uint32_t v, int bytes = 4) {
        std::vector<BYTE> p = f;
        for (int i = 0; i < bytes; ++i) p[at + size_t(i)] = BYTE(v >> (8 * i));
        bad.push_back({what, p});
    };
    patched("magic", 0, 'X', 1);
    patched("16 bits", 28, 16, 2);
    patched("1 bit", 28, 1, 2);
    patched("RLE", 30, 1);
    patched("planes", 26, 2, 2);
    // A header size of 12 instead of 40.
    patched("OS/2 header", 14, 12);
    patched("negative width", 18, std::uint32_t(-3));
    patched("huge width", 18, 1000000);
    patched("huge height", 22, 0x7FFFFFFF);
    // 0x80000000 as a signed height is INT32_MIN, whose negation for a top-down file does not fit
    // in 32 bits.
    patched("minimum height", 22, 0x80000000u);
    // An offset close to 2^32, far past the 1090-byte file.
    patched("offset past the end", 10, 0xFFFFFFF0u);
    patched("offset into the header", 10, 20);
    patched("palette too long", 46, 1000);

    // A known state (2×2, 32-bit, one red pixel), so each refusal can be checked for leaving size,
    // format and pixels untouched.
    TBitmap target(2, 2, pf32bit);
    target.Canvas->Pixels[1][1] = clRed;
    for (const auto& b : bad) {
        EXPECT_THROW(target.LoadFromBytes(b.bytes, "x.bmp"), EInvalidGraphic) << b.what;
        EXPECT_EQ(target.GetWidth(), 2) << b.what;
        EXPECT_EQ(target.GetPixelFormat(), pf32bit) << b.what;
        EXPECT_EQ(target.Canvas->Pixels[1][1], clRed) << b.what;
    }
    try {
        // bad[1] is one pixel byte short. The message must quote the name given to LoadFromBytes
        // and say "truncated".
        target.LoadFromBytes(bad[1].bytes, "x.bmp");
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(e.Message.find("\"x.bmp\""), String::npos);
        EXPECT_NE(e.Message.find("truncated"), String::npos);
    }
}

// Every truncation and many single-byte changes of a valid file load or throw, never crash.
TEST(Bmp, DamagedFilesNeverCrash) {
    // Every prefix shorter than the whole file must throw. Then each of the first 70 bytes is set
    // to 0, 0x7F, 0x80 and 0xFF, values at the edges of the signed and unsigned byte ranges. Such
    // a file may load or throw EInvalidGraphic; any other exception escapes and fails the test.
    for (TPixelFormat fmt : {pf8bit, pf24bit, pf32bit}) {
        TBitmap good(5, 4, fmt);
        Fill(good);
        const std::vector<BYTE> f = good.SaveToBytes();
        TBitmap t;
        for (size_t n = 0; n < f.size(); ++n)
            EXPECT_THROW(t.LoadFromBytes(std::vector<BYTE>(f.begin(), f.begin() + std::ptrdiff_t(n))), EInvalidGraphic);
        for (size_t at = 0; at < 70 && at < f.size(); ++at)
            for (BYTE v : {BYTE(0), BYTE(0x7F), BYTE(0x80), BYTE(0xFF)}) {
                std::vector<BYTE> p = f;
                p[at] = v;
                try {
                    t.LoadFromBytes(p);
                } catch (const EInvalidGraphic&) {}
            }
    }
}

// The rows a header claims are checked against the file before any pixel memory is taken: a 58-byte
// file claiming 46,340 x 46,340 pixels of 8 bits (2 GiB) is refused as truncated, also in a process
// that could not get 2 GiB more (its data limit set to what it uses plus 512 MiB).
TEST(Bmp, ClaimedRowsAreCheckedBeforeAnyPixelMemoryIsTaken) {
    // File size and data offset are both 58 (54 + one palette entry), so no pixel bytes exist. Yet
    // 46340 rows of 46340 bytes (already a multiple of 4) claim 2,147,395,600 bytes, just under
    // 2^31.
    std::vector<BYTE> f(58, 0);
    auto put = [&](size_t at, std::uint32_t v, int bytes = 4) {
        for (int i = 0; i < bytes; ++i) f[at + size_t(i)] = BYTE(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, 58);
    put(10, 58);   // pixel data right after the one palette entry
    put(14, 40);
    put(18, 46340);
    put(22, 46340);
    put(26, 1, 2);
    put(28, 8, 2);
    put(46, 1);   // one palette colour
    // VmData is the process's data size in kB. If it cannot be read, dataKb stays -1, no limit is
    // set, and the message is still checked.
    long long dataKb = -1;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmData:", 0) == 0) dataKb = std::stoll(line.substr(7));
    rlimit old{};
    getrlimit(RLIMIT_DATA, &old);
    if (dataKb > 0) {
        rlimit small = old;
        // The soft limit becomes the current data plus 512 MiB (512<<20 bytes), capped at the hard
        // limit, which a soft limit may not exceed.
        small.rlim_cur = std::min<rlim_t>(old.rlim_max, rlim_t(dataKb) * 1024 + (rlim_t(512) << 20));
        setrlimit(RLIMIT_DATA, &small);
    }
    TBitmap b(2, 2);
    String message;
    try {
        b.LoadFromBytes(f, "claim.bmp");
    } catch (const EInvalidGraphic& e) {
        message = e.Message;
    }
    // Restored before the expectations, so the tighter limit lasts only for the load.
    setrlimit(RLIMIT_DATA, &old);
    EXPECT_NE(message.find("truncated"), String::npos) << message;
    EXPECT_EQ(b.GetWidth(), 2);
}

// A picture without columns (or rows) saves and loads back with its size.
TEST(Bmp, EmptyPicturesSaveAndLoad) {
    // Widths and heights of 0 are tested in every format; the loaded size must match what was
    // saved.
    for (auto [w, h] : {std::pair{0, 5}, std::pair{5, 0}, std::pair{0, 0}})
        for (TPixelFormat fmt : {pf8bit, pf24bit, pf32bit}) {
            TBitmap empty(w, h, fmt), back;
            back.LoadFromBytes(empty.SaveToBytes());
            EXPECT_EQ(back.GetWidth(), w);
            EXPECT_EQ(back.GetHeight(), h);
        }
}

// Saving replaces the file only once the picture is whole: through a link, on a full disk, onto a device.
TEST(Bmp, SavingFollowsLinksAndKeepsTheEarlierFileOnFailure) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(PX_TEST_TMP) / "bmp_save";
    fs::remove_all(dir);
    fs::create_directories(dir / "shared");
    const String target = (dir / "shared/p.bmp").string(), link = (dir / "p.bmp").string();
    // The target starts as 7 bytes of text. The link "shared/p.bmp" is resolved relative to the
    // link's own folder.
    std::ofstream(target) << "earlier";
    fs::create_symlink("shared/p.bmp", link);
    TBitmap b(40, 30, pf24bit);
    Fill(b);
    b.SaveToFile(link);
    // Saving through the link writes the target and leaves the link a link.
    EXPECT_TRUE(fs::is_symlink(link));
    TBitmap back;
    back.LoadFromFile(target);
    EXPECT_EQ(back.SaveToBytes(), b.SaveToBytes());

    const auto before = fs::file_size(target);
    // 400 × 3 = 1200 bytes per row, times 300 rows, plus 54 is 360,054 bytes, far above the
    // 4096-byte limit that FileSizeLimit holds during its scope.
    TBitmap big(400, 300, pf24bit);
    {
        px::test::FileSizeLimit full(4096);
        EXPECT_THROW(big.SaveToFile(link), EWriteError);
    }
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::file_size(target), before);
    // Only p.bmp may remain in shared: no partial or temporary file.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "shared"), fs::directory_iterator()), 1);

    if (!fs::is_character_file("/dev/null")) GTEST_SKIP() << "no /dev/null";
    fs::create_symlink("/dev/null", dir / "null.bmp");
    // Saving through a link to a character device throws EFCreateError, and /dev/null must still
    // be a character device afterwards.
    EXPECT_THROW(b.SaveToFile((dir / "null.bmp").string()), EFCreateError);
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

TEST(Bmp, FileErrors) {
    TBitmap b(2, 2);
    // A missing file gives EFOpenError, a missing folder gives EFCreateError, and an existing
    // 5-byte text file gives EInvalidGraphic.
    EXPECT_THROW(b.LoadFromFile(String(PX_TEST_TMP) + "/no_such_file.bmp"), EFOpenError);
    EXPECT_THROW(b.SaveToFile(String(PX_TEST_TMP) + "/no_such_dir/x.bmp"), EFCreateError);
    const String text = String(PX_TEST_TMP) + "/not_a_bitmap.bmp";
    std::ofstream(text) << "hello";
    EXPECT_THROW(b.LoadFromFile(text), EInvalidGraphic);
    try {
        // The open error's message must name the file.
        b.LoadFromFile(String(PX_TEST_TMP) + "/no_such_file.bmp");
    } catch (const Exception& e) {
        EXPECT_NE(e.Message.find("no_such_file.bmp"), String::npos);
    }
}

}   // namespace
