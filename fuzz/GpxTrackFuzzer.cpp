// A GPX track as the phone's recorded walk reads it.

#include <cstddef>
#include <cstdint>

#include "backends/TrackLocation.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/TrackCheck.h"

using namespace wf;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = "fuzz.gpx";
    fuzz::RequireSoundTrack(TrackLocation::ParseGpx(std::string(fuzz::AsText(data, size)), file),
                            file);
    return 0;
}
