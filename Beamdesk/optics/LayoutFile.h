// The layout file: the components in use as 80-byte OPTICAL_COMPONENT records, in table
// order, without header.
#pragma once

#include "optics/Optics.h"

namespace optics {

struct LayoutRead {
    int count = 0;     // records taken into slots 0..count-1 (at most 200)
    bool ok = false;   // the file was opened, read and closed without error
};
// Reads a layout file into opt[0..]: at most 200 counted records, a 201st goes into the spare
// slot uncounted, a trailing partial record is ignored. Slots beyond the records read keep their
// values. When the file cannot be opened or read, ok is false and opt is left untouched.
LayoutRead ReadLayoutFile(const String& path, OPTICAL_COMPONENT (&opt)[kTableSlots]);
// Writes opt[0..count-1] into a temporary file beside `path` (links followed) and renames it over
// it; true when every write, the close and the rename succeeded. On failure, and for a target that
// is no regular file (a device node, a folder), the previous file is kept.
bool WriteLayoutFile(const String& path, const OPTICAL_COMPONENT* opt, int count);
// A command-line argument names a layout file: at least 4 characters ending in ".pxo" (any case).
bool IsLayoutFileName(const String& arg);

}   // namespace optics
