#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "catalogue/StoriesList.h"

namespace wf {

// The fast way from a catalogue's text to its story records: one pass of simdjson's
// on-demand parser straight into the records, whose localised texts are views into one
// copy of the text (escapes decoded in place), kept alive by the records.
//
// It takes only text that the JSON tree would take to the very same records, and gives
// no records for anything else: text that is not JSON, nests deeper than kJsonMaxDepth,
// holds a number beyond a double's range, is not an array of objects, has a member of the
// wrong type, or something rare it does not handle itself (an escaped key). The importer
// then reads that text through the tree (JSONImporter), so every failure keeps its
// message and every accepted text its records.
class CatalogueReader {
  public:
    CatalogueReader() = delete;

    static std::optional<std::vector<StoriesList::StoryPtr>> Read(std::string_view json);
};

}  // namespace wf
