/*
 * Reads only the first frame of a PXV file as a mask and maps each refusal to its message text.
 * ReadMaskFile decodes the header with DecodeHeader, insists on pixel-count form with frSize
 * exactly width × height, reads the extension when addInfo is 1, and only then allocates and fills
 * out.pixels through DecodePixels.
 */
#include "reading/MaskFile.h"

#include "OpenFile.h"

#include <cstdio>
#include <memory>
#include <new>

namespace pxv {

const char* MaskStatusText(MaskStatus s) {
    switch (s) {
    case MaskStatus::Ok: return "";
    case MaskStatus::OpenFailed: return "Cannot open Mask File";
    case MaskStatus::HeaderError: return "Mask File Error";
    case MaskStatus::BadHeader: return "File read error (PRM_INFO";
    case MaskStatus::ExtensionError: return "File read error (ADD_PRM";
    case MaskStatus::OutOfMemory: return "Can not allocate memory for mask";
    case MaskStatus::PixelError: return "Mask File Reading Error";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

MaskStatus ReadMaskFile(const std::string& path, MaskFrame& out) {
    const px::UniqueFile f = px::OpenFile(path, "rb");
    if (!f) return MaskStatus::OpenFailed;

    std::array<std::uint8_t, kHeaderBytes> head;
    // A file shorter than the 48-byte header fails here.
    if (std::fread(head.data(), 1, head.size(), f.get()) != head.size()) return MaskStatus::HeaderError;
    const PRM prm = DecodeHeader(head);
    // The pixel block must fill exactly the width x height mask that the mask modes index.
    const std::int64_t pixels = std::int64_t(prm.width) * prm.height;
    if (!(prm.params & prmPixelCounts) || prm.width <= 0 || prm.height <= 0 || pixels > kMaxFramePixels ||
        prm.frSize != pixels)
        return MaskStatus::BadHeader;

    // Starts from the extension already in out, so a header without one leaves out.addPrm as it
    // was.
    ADD_PRM add = out.addPrm;
    if (prm.addInfo == 1) {
        std::array<std::uint8_t, kExtensionBytes> ext;
        if (std::fread(ext.data(), 1, ext.size(), f.get()) != ext.size()) return MaskStatus::ExtensionError;
        add = DecodeExtension(ext);
    }

    // The header is stored before allocating, so the later refusals keep the new header with empty
    // pixels.
    out.prm = prm;
    out.addPrm = add;
    out.pixels.clear();
    const int bpp = BytesPerPixel(prm.bitsPix);
    std::vector<std::uint8_t> bytes;
    try {
        out.pixels.resize(static_cast<std::size_t>(pixels));
        bytes.resize(static_cast<std::size_t>(pixels) * bpp);
    } catch (const std::bad_alloc&) {
        // Assigning an empty vector also releases whatever the first resize obtained.
        out.pixels = {};
        return MaskStatus::OutOfMemory;
    }
    // Only the first frame's block is read; any bytes after it are ignored.
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
        out.pixels = {};
        return MaskStatus::PixelError;
    }
    DecodePixels(bytes, bpp, out.pixels);
    return MaskStatus::Ok;
}

}   // namespace pxv
