// One-frame masks: the first frame of a PXV file read as the mask of the mask modes.
#pragma once

#include <string>
#include <vector>

#include "Types.h"
#include "reading/PxvFormat.h"

namespace pxv {

enum class MaskStatus {
    Ok,
    OpenFailed,       // "Cannot open Mask File"
    HeaderError,      // no whole header: "Mask File Error"
    BadHeader,        // sizes not in pixel-count form, frSize other than width x height, no pixels or
                      // more than kMaxFramePixels: "File read error (PRM_INFO"
    ExtensionError,   // "File read error (ADD_PRM"
    OutOfMemory,      // "Can not allocate memory for mask"
    PixelError,       // pixel block cut short: "Mask File Reading Error"
};
// The message box text of a refusal; "" for Ok.
const char* MaskStatusText(MaskStatus s);

struct MaskFrame {
    PRM prm;
    ADD_PRM addPrm;             // meaningful when prm.addInfo is 1
    std::vector<WORD> pixels;   // width x height counts
};

// Reads the first frame of the file at path into out. The header is checked before anything is
// allocated, so a refusal up to ExtensionError leaves out untouched; later refusals leave out.pixels
// empty.
MaskStatus ReadMaskFile(const std::string& path, MaskFrame& out);

}   // namespace pxv
