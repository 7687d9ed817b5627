#pragma once

#include <memory>
#include <string>
#include <vector>

#include "catalogue/StoriesList.h"
#include "catalogue/StoryRule.h"

namespace wf {

class Resources;

// One reading and import of a catalogue resource for the lists that show parts of it: the
// start scene's two lists read the same catalogue, and reading and importing it once per
// list costs the time and the memory of it twice. The first list to ask reads it; the
// others take the same records (the records are shared, as they are between a list and
// its cards) or the same failure. The lists hold the import only until they have their
// records, so the whole catalogue's records live no longer than the lists need them.
class CatalogueImport {
  public:
    explicit CatalogueImport(std::string resource) : resource_(std::move(resource)) {}

    const std::string& Resource() const { return resource_; }
    // Every record of the catalogue, in catalogue order, read on the first call. A
    // resource that cannot be read or imported throws a PlatformError with the reason on
    // this and every later call.
    // The records are those the catalogue's rule keeps (StoryRule); the problems of the
    // entries it refuses are kept by half, for each list to say in its own words.
    const std::vector<StoriesList::StoryPtr>& Stories(const Resources& resources);
    // What the rule refused in the half with a place (false) or in "Everywhere" (true),
    // once Stories has read the catalogue.
    const std::vector<StoryRule::Problem>& Refused(bool everywhere) const {
        return everywhere ? refusedEverywhere_ : refusedPlaced_;
    }
    // Whether the resource has been read (diagnostics and tests).
    bool Read() const { return read_; }

  private:
    std::string resource_;
    bool read_ = false;
    std::vector<StoriesList::StoryPtr> stories_;
    std::vector<StoryRule::Problem> refusedPlaced_;
    std::vector<StoryRule::Problem> refusedEverywhere_;
    std::string error_;
};

}  // namespace wf
