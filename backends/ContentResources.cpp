/*
 * Turns resource paths into files below one root folder and hands back their text, picture or
 * sound. A load checks the spelling of the path first, then looks for a file and checks where it
 * really lies, and only then reads it. A missing text or sound throws, while a missing picture
 * gives null. The root is settled in the constructor, so the picture map, guarded by its mutex, is
 * the only state that changes afterwards.
 */
#include "backends/ContentResources.h"

#include <cstring>

#include "backends/AtomicFile.h"
#include "backends/AudioDecoder.h"
#include "backends/PictureDecoder.h"
#include "platform/PlatformError.h"

namespace wf {

namespace fs = std::filesystem;

namespace {

constexpr std::initializer_list<const char*> kTextExtensions = {".json", ".txt"};
constexpr std::initializer_list<const char*> kPictureExtensions = {".png"};
constexpr std::initializer_list<const char*> kAudioExtensions = {".wav", ".ogg"};
constexpr std::initializer_list<const char*> kAllExtensions = {".json", ".txt", ".png", ".wav",
                                                               ".ogg"};
// Far larger than any catalogue, picture or clip of the app; a bigger file is refused
// before it is read, so that a stray file cannot take the memory.
constexpr uintmax_t kMaxResourceBytes = 64u * 1024u * 1024u;

std::string ReadBytes(const fs::path& file, const std::string& resource,
                      uintmax_t maxBytes = kMaxResourceBytes) {
    try {
        return ReadWholeFile(file.string(), maxBytes);
    } catch (const FileReadError& e) {
        if (e.GetKind() == FileReadError::Kind::TooBig ||
            e.GetKind() == FileReadError::Kind::NotRegular) {
            throw PlatformError("Resource \"" + resource + "\" " + e.Reason());
        }
        throw PlatformError("Resource \"" + resource + "\" could not be read");
    }
}

// Compares whole path components, so with the root /app/content the file /app/content2/a.json is
// outside: content and content2 differ. Only the file is resolved here, so the root must be
// resolved already. A file that cannot be resolved counts as outside.
bool Inside(const fs::path& root, const fs::path& file) {
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(file, ec);
    if (ec) {
        return false;
    }
    auto r = root.begin();
    auto f = real.begin();
    for (; r != root.end(); ++r, ++f) {
        if (f == real.end() || *r != *f) {
            return false;
        }
    }
    return true;
}

}  // namespace

ContentResources::ContentResources(std::string root) {
    std::error_code ec;
    root_ = fs::weakly_canonical(fs::path(root), ec);
    if (ec) {
        root_ = fs::path(root);
    }
}

// Judges the spelling alone; links are left to Inside. Two dots are refused anywhere, so even a
// name such as a..b does not pass.
bool ContentResources::IsSafePath(const std::string& path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string::npos &&
           path.find('\\') == std::string::npos && path.find('\0') == std::string::npos;
}

void ContentResources::RequireSafe(const std::string& path) const {
    if (!IsSafePath(path)) {
        throw PlatformError("Resource path \"" + path +
                            "\" is refused: it must stay inside the content folder");
    }
}

// The path must have passed IsSafePath: joining an absolute path to root_ would drop the root. The
// name as given is tried before any extension is added.
fs::path ContentResources::Find(const std::string& path,
                                std::initializer_list<const char*> extensions) const {
    const fs::path base = root_ / path;
    std::error_code ec;
    if (fs::is_regular_file(base, ec) && Inside(root_, base)) {
        return base;
    }
    for (const char* ext : extensions) {
        fs::path candidate = base;
        // Appended rather than replaced, so card.v2 becomes card.v2.json and not card.json.
        candidate += ext;
        if (fs::is_regular_file(candidate, ec) && Inside(root_, candidate)) {
            return candidate;
        }
    }
    return {};
}

bool ContentResources::Exists(const std::string& path) const {
    return IsSafePath(path) && !Find(path, kAllExtensions).empty();
}

std::string ContentResources::LoadText(const std::string& path) const {
    RequireSafe(path);
    const fs::path file = Find(path, kTextExtensions);
    if (file.empty()) {
        throw PlatformError("Resource \"" + path + "\" was not found in " + root_.string());
    }
    // True only at the very start: Catalogue/en gets the larger limit, Old/Catalogue/en the
    // ordinary one.
    const bool catalogue = path.rfind(kCatalogueFolder, 0) == 0;
    return ReadBytes(file, path, catalogue ? kMaxCatalogueBytes : kMaxResourceBytes);
}

PicturePtr ContentResources::LoadPicture(const std::string& path) const {
    RequireSafe(path);
    {
        // Held for the lookup only, so a slow decode does not hold up other threads.
        std::lock_guard lock(cacheMutex_);
        if (const auto it = pictures_.find(path); it != pictures_.end()) {
            return it->second;
        }
    }
    const fs::path file = Find(path, kPictureExtensions);
    if (file.empty()) {
        return nullptr;  // not kept: the picture may be installed later
    }
    // Made here as a mutable picture, so naming it needs no copy of its bytes.
    auto picture = std::const_pointer_cast<Picture>(DecodePicture(ReadBytes(file, path), path));
    picture->name = file.stem().string();
    std::lock_guard lock(cacheMutex_);
    // Two threads may have decoded the same path at once; emplace keeps the first entry, and both
    // callers get that one. The name is set before this, as the picture is shared from here on.
    return pictures_.emplace(path, std::move(picture)).first->second;
}

AudioClipPtr ContentResources::LoadAudioClip(const std::string& path) const {
    RequireSafe(path);
    const fs::path file = Find(path, kAudioExtensions);
    if (file.empty()) {
        throw PlatformError("Resource \"" + path + "\" was not found in " + root_.string());
    }
    return DecodeAudioFile(file.string());
}

PicturePtr ContentResources::DecodePicture(const std::string& bytes, const std::string& name) {
    return PictureDecoder::Decode(bytes, name);
}

}  // namespace wf
