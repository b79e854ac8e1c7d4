// The track-statistics program's tables use the shared text-table writer (platform/TextTable.h).
#pragma once

#include <TextTable.h>   // the platform's header, not this one

namespace glidex {
using px::TextTable;
}   // namespace glidex
