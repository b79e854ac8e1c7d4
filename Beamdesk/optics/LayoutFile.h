// The layout file: the components in use as 80-byte OPTICAL_COMPONENT records, in table
// order, without header.
#pragma once

#include "optics/Optics.h"

namespace optics {

struct LayoutRead {
    int count = 0;      // records taken into slots 0..count-1 (at most 200)
    bool ok = false;    // the file was opened and closed without error
};
// Reads records into opt[0..]; a 201st record goes into the spare slot uncounted, a trailing
// partial record is ignored. A file that cannot be opened gives count 0.
LayoutRead ReadLayoutFile(const String& path, OPTICAL_COMPONENT (&opt)[kTableSlots]);
// Writes opt[0..count-1]; true when the file was created and closed without error.
bool WriteLayoutFile(const String& path, const OPTICAL_COMPONENT* opt, int count);
// A command-line argument names a layout file: at least 4 characters ending in ".pxo" (any case).
bool IsLayoutFileName(const String& arg);

}  // namespace optics
