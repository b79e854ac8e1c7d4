#include "optics/LayoutFile.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>

static_assert(std::endian::native == std::endian::little, "records are stored as little-endian bytes");

namespace optics {

LayoutRead ReadLayoutFile(const String& path, OPTICAL_COMPONENT (&opt)[kTableSlots]) {
    LayoutRead r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    unsigned char rec[sizeof(OPTICAL_COMPONENT)];
    while (std::fread(rec, sizeof rec, 1, f) == 1) {
        std::memcpy(&opt[r.count], rec, sizeof rec);
        if (r.count == kMaxComponents) break;  // the 201st record sits in the spare slot
        ++r.count;
    }
    r.ok = std::fclose(f) == 0;
    return r;
}

bool WriteLayoutFile(const String& path, const OPTICAL_COMPONENT* opt, int count) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    if (count > 0) std::fwrite(opt, sizeof(OPTICAL_COMPONENT), size_t(count), f);
    return std::fclose(f) == 0;
}

bool IsLayoutFileName(const String& arg) {
    if (arg.size() < 4) return false;
    String ext = arg.substr(arg.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".pxo";
}

}  // namespace optics
