#include "catalogue/CatalogueImport.h"

#include "catalogue/JSONImporter.h"
#include "platform/PlatformError.h"
#include "platform/Resources.h"

namespace wf {

const std::vector<StoriesList::StoryPtr>& CatalogueImport::Stories(const Resources& resources) {
    if (!read_) {
        read_ = true;
        try {
            // The text lives only while it is imported.
            stories_ = JSONImporter::ImportKeptStories(resources.LoadText(resource_),
                                                       refusedPlaced_, {}, &refusedEverywhere_);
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
