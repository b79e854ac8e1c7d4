#include "optics/LayoutFile.h"

#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

static_assert(std::endian::native == std::endian::little, "records are stored as little-endian bytes");

namespace optics {

LayoutRead ReadLayoutFile(const String& path, OPTICAL_COMPONENT (&opt)[kTableSlots]) {
    LayoutRead r;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return r;
    // Records go to a scratch table first, so a failed read leaves the caller's table alone.
    std::vector<OPTICAL_COMPONENT> scratch(kTableSlots);
    int n = 0;      // records counted
    bool spare = false;
    while (std::fread(&scratch[n], sizeof(OPTICAL_COMPONENT), 1, f) == 1) {
        if (n == kMaxComponents) {  // the 201st record sits in the spare slot
            spare = true;
            break;
        }
        ++n;
    }
    const bool readOk = !std::ferror(f);
    const bool closeOk = std::fclose(f) == 0;
    if (!readOk || !closeOk) return r;
    std::memcpy(opt, scratch.data(), size_t(n + (spare ? 1 : 0)) * sizeof(OPTICAL_COMPONENT));
    r.count = n;
    r.ok = true;
    return r;
}

bool WriteLayoutFile(const String& path, const OPTICAL_COMPONENT* opt, int count) {
    const String tmp = path + ".tmp~";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = count <= 0 || std::fwrite(opt, sizeof(OPTICAL_COMPONENT), size_t(count), f) == size_t(count);
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
    return ok;
}

bool IsLayoutFileName(const String& arg) {
    if (arg.size() < 4) return false;
    String ext = arg.substr(arg.size() - 4);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".pxo";
}

}  // namespace optics
