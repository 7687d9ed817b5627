#pragma once

#include <string>

#include "backends/TrackLocation.h"

namespace wf::fuzz {

// What every track that a parser returns must hold, whatever its input: points on the
// globe, times that start at 0 and only move on, and problems that name the file.
void RequireSoundTrack(const TrackLocation::Track& track, const std::string& file);

}  // namespace wf::fuzz
