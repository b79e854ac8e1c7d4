// The PXI codec's reader, with the options of each caller: the tracking window's import (points up
// to the record length, records up to the table), the batch count (heads only, by path), the
// track-statistics program (points capped, negative first frames, cut heads kept), pxi-info (defaults).
#include <vector>

#include "FuzzInput.h"
#include "PxiFile.h"

namespace {

void ReadAll(const std::uint8_t* data, std::size_t size, const pxi::ReadOptions& opt) {
    std::FILE* f = pxfuzz::Input().Open(data, size);
    pxi::Reader reader(f, opt);
    std::vector<pxi::Track> tracks;
    for (pxi::Track t; reader.Next(t);) tracks.push_back(std::move(t));
    (void)reader.Report();
    std::fclose(f);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pxi::ReadOptions spot;
    spot.maxPoints = 10000;
    spot.maxRecords = 5000;
    ReadAll(data, size, spot);

    pxi::ReadOptions glidex;
    glidex.maxPoints = 10000;
    glidex.minFirst = -1000000000;
    glidex.maxFirst = 1000000000;
    glidex.keepCutHeads = true;
    ReadAll(data, size, glidex);

    ReadAll(data, size, {});

    pxi::ReadOptions heads;
    heads.maxPoints = 0;
    (void)pxi::ReadFile(pxfuzz::Input().Write(data, size), heads);
    (void)pxi::DecodeBytes(std::span<const std::uint8_t>(data, size));
    return 0;
}
