/*
 * Moves the component table to and from disk as raw record bytes, reading through a scratch table
 * and writing through a whole-file replacement, and recognises layout files by their extension.
 */
#include "optics/LayoutFile.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "FileReplace.h"

// Records are copied byte for byte into and out of the struct, so the machine's byte order must
// match the file's.
static_assert(std::endian::native == std::endian::little, "records are stored as little-endian bytes");

namespace optics {

LayoutRead ReadLayoutFile(const String& path, OPTICAL_COMPONENT (&opt)[kTableSlots]) {
    LayoutRead r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    // Records go to a scratch table first, so a failed read leaves the caller's table alone.
    std::vector<OPTICAL_COMPONENT> scratch(kTableSlots);
    int n = 0;   // records counted
    bool spare = false;
    // A trailing partial record makes fread return 0 and ends the loop; once the spare slot is
    // filled, further bytes are not read.
    while (std::fread(&scratch[n], sizeof(OPTICAL_COMPONENT), 1, f) == 1) {
        if (n == kMaxComponents) {   // the 201st record sits in the spare slot
            spare = true;
            break;
        }
        ++n;
    }
    // ferror tells a read error from a plain end of file; a failed close also fails the read.
    const bool readOk = !std::ferror(f);
    const bool closeOk = std::fclose(f) == 0;
    if (!readOk || !closeOk) return r;
    std::memcpy(opt, scratch.data(), size_t(n + (spare ? 1 : 0)) * sizeof(OPTICAL_COMPONENT));
    r.count = n;
    r.ok = true;
    return r;
}

bool WriteLayoutFile(const String& path, const OPTICAL_COMPONENT* opt, int count) {
    const std::size_t bytes = count > 0 ? std::size_t(count) * sizeof(OPTICAL_COMPONENT) : 0;
    return px::ReplaceFileContents(path, opt, bytes) == px::ReplaceStatus::Ok;
}

bool IsLayoutFileName(const String& arg) {
    if (arg.size() < 4) return false;
    String ext = arg.substr(arg.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".pxo";
}

}   // namespace optics
