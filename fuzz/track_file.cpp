// The PXI read of the track-statistics program (File > Open): glidex::TrackFileReader Open and Read
// on the file, into a table of its own as the main window holds it, measure pass included.
#include "FuzzInput.h"
#include "SysUtils.h"
#include "stats/TrackFile.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static glidex::SpotTable table = glidex::AllocateSpotTable();
    static glidex::GlidexSettings settings;
    static std::vector<float> msd(glidex::kTimeTable), dl(glidex::kTimeTable);
    int objNum = 0;   // a new file: the table is filled from record 0
    glidex::TrackFileReader file;
    if (!file.Open(pxfuzz::Input().Write(data, size))) std::abort();
    glidex::TrackSink sink;
    sink.table = table.get();
    sink.objNum = &objNum;
    sink.settings = &settings;
    sink.msd_um2 = msd.data();
    sink.dl_um2PerT = dl.data();
    sink.random = &Random;
    sink.threads = 1;   // one core per fuzzing process; the records are read the same way
    (void)file.Read(sink);
    return 0;
}
