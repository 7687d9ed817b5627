#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/Resources.h"

namespace wf {

// Resources read from a content folder on disk: text as it is, pictures decoded from PNG
// (rows stored bottom-up), audio through the audio decoder. A path without an
// extension names the first file with that stem and a known extension for the kind asked
// for. Paths that could leave the folder are refused, and so is a file that resolves
// outside it through a link. Decoded pictures are kept by path, since cards ask for the same
// thumbnails every time the stories list rebuilds them; the content does not change while
// the app runs. Safe to use from several threads (scene loads read on a worker).
class ContentResources : public Resources {
  public:
    explicit ContentResources(std::string root);

    bool Exists(const std::string& path) const override;
    std::string LoadText(const std::string& path) const override;
    PicturePtr LoadPicture(const std::string& path) const override;
    AudioClipPtr LoadAudioClip(const std::string& path) const override;
    std::string Root() const override { return root_.string(); }

    // The largest catalogue (a text resource in "Catalogue/") the app reads: some 190,000
    // stories, which the start scene still lists in its memory and time bounds. Other
    // resources may have up to 64 MiB. `wayfable check` reads catalogues with this limit.
    static constexpr uintmax_t kMaxCatalogueBytes = 256u * 1024u * 1024u;
    // The folder the catalogues lie in.
    static constexpr const char* kCatalogueFolder = "Catalogue/";

    // Whether a resource path stays inside the content folder: relative, without "..",
    // backslashes or NULs.
    static bool IsSafePath(const std::string& path);
    // Decodes PNG bytes into a picture whose row 0 is the bottom row (PictureDecoder).
    // Throws PlatformError naming `name` when the bytes are no picture it can read.
    static PicturePtr DecodePicture(const std::string& bytes, const std::string& name);

  private:
    // The file for a resource path, trying the extensions when the path has none; empty
    // when there is none.
    std::filesystem::path Find(const std::string& path,
                               std::initializer_list<const char*> extensions) const;
    void RequireSafe(const std::string& path) const;

    std::filesystem::path root_;
    mutable std::mutex cacheMutex_;
    mutable std::map<std::string, PicturePtr> pictures_;
};

}  // namespace wf
