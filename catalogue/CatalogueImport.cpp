#include "catalogue/CatalogueImport.h"

#include <string>

#include "catalogue/JSONImporter.h"
#include "platform/PlatformError.h"
#include "platform/Resources.h"

namespace wf {

const std::vector<StoriesList::StoryPtr>& CatalogueImport::Stories(const Resources& resources) {
    if (!read_) {
        read_ = true;
        try {
            // The text lives only while it is imported, with room after it for the rule's
            // parser to read it in place.
            std::string text = resources.LoadText(resource_);
            text.reserve(text.size() + StoryRule::kPadding);
            stories_ = JSONImporter::ImportKeptStories(text, refusedPlaced_, {},
                                                       &refusedEverywhere_, text.capacity());
        } catch (const std::exception& e) {
            error_ = e.what();
        }
    }
    if (!error_.empty()) {
        throw PlatformError(error_);
    }
    return stories_;
}

}  // namespace wf
