// pxi-info FILE...: layout, number of tracks and points of PXI track files, and their problems.
// Exit status 1 when a file cannot be read or is refused (empty, unknown layout, bad record head).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "PxiFile.h"

namespace {

const char* LayoutName(pxi::Layout l) {
    switch (l) {
    case pxi::Layout::L2016: return "2016";
    case pxi::Layout::L2022: return "2022";
    case pxi::Layout::Older: return "older";
    case pxi::Layout::None: break;
    }
    return "none";
}

// Prints one file's summary; false when the file is unreadable or refused.
bool Describe(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        std::printf("%s: %s: %s\n", path.c_str(), pxi::StatusText(pxi::Status::OpenFailed), std::strerror(errno));
        return false;
    }
    pxi::ReadOptions options;
    options.maxPoints = 0;   // heads only: the columns are skipped
    pxi::Reader reader(f, options);
    pxi::Track t;
    // Counted as the programs keep them: a record with the points the file holds whole; a record the
    // file cuts short with those before the cut, and none without one.
    std::uint64_t tracks = 0, points = 0;
    std::int64_t shortest = -1, longest = -1;
    std::int32_t cutWhole = 0;   // whole points of a cut last record
    while (reader.Next(t)) {
        if (t.cut) cutWhole = t.wholePoints;
        if (t.cut && t.wholePoints == 0) continue;
        ++tracks;
        points += static_cast<std::uint64_t>(t.wholePoints);
        if (shortest < 0 || t.wholePoints < shortest) shortest = t.wholePoints;
        if (t.wholePoints > longest) longest = t.wholePoints;
    }
    std::fclose(f);
    const pxi::ReadReport& r = reader.Report();
    if (pxi::IsRefused(r.status)) {
        if (r.status == pxi::Status::UnknownLayout)
            std::printf("%s: refused: first word %u (0x%08x) is neither 2016 nor 2022\n", path.c_str(),
                        static_cast<unsigned>(r.firstWord), static_cast<unsigned>(r.firstWord));
        else std::printf("%s: refused: %s\n", path.c_str(), pxi::StatusText(r.status));
        return false;
    }
    std::printf("%s: layout %s, %llu track%s, %llu point%s", path.c_str(), LayoutName(r.layout),
                static_cast<unsigned long long>(tracks), tracks == 1 ? "" : "s",
                static_cast<unsigned long long>(points), points == 1 ? "" : "s");
    if (shortest >= 0)
        std::printf(", shortest %lld, longest %lld points\n", static_cast<long long>(shortest),
                    static_cast<long long>(longest));
    else std::printf("\n");
    const long long at = static_cast<long long>(r.stopOffset);
    switch (r.status) {
    case pxi::Status::Ok: break;
    case pxi::Status::CutRecord: {
        const std::string counted =
            cutWhole > 0 ? "its " + std::to_string(cutWhole) + " whole points counted" : "no whole point: not counted";
        std::printf("  problem: record %llu at byte %lld: %s, %llu bytes missing (%s)\n",
                    static_cast<unsigned long long>(r.records - 1), at, pxi::StatusText(r.status),
                    static_cast<unsigned long long>(r.missingBytes), counted.c_str());
        break;
    }
    case pxi::Status::CutHead:
        std::printf("  problem: record %llu at byte %lld: %s, %llu bytes missing\n",
                    static_cast<unsigned long long>(r.records), at, pxi::StatusText(r.status),
                    static_cast<unsigned long long>(r.missingBytes));
        break;
    default:
        if (at >= 0)
            std::printf("  problem: record %llu at byte %lld: %s; reading stopped there\n",
                        static_cast<unsigned long long>(r.records), at, pxi::StatusText(r.status));
        else
            std::printf("  problem: %s after %llu tracks\n", pxi::StatusText(r.status),
                        static_cast<unsigned long long>(r.records));
        break;
    }
    if (r.nonFiniteHeads > 0)
        std::printf("  problem: %llu records with a frame interval or start position that is not a number\n",
                    static_cast<unsigned long long>(r.nonFiniteHeads));
    return r.status == pxi::Status::Ok || r.status == pxi::Status::CutRecord || r.status == pxi::Status::CutHead;
}

}   // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: pxi-info FILE...\n"
                     "Prints each PXI track file's layout, number of tracks, total points,\n"
                     "shortest and longest track, and its problems.\n");
        return 2;
    }
    bool allRead = true;
    for (int i = 1; i < argc; ++i) allRead = Describe(argv[i]) && allRead;
    return allRead ? 0 : 1;
}
