#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/GallerySaver.h"
#include "platform/Picture.h"

namespace wf {

// The photo gallery of a desktop: albums are folders under "<pictures root>/DCIM". A save
// captures the frame at once, then writes "<stem>_<n>_<dd-MM-yy>.png" one frame later as a
// timed operation of the engine (through a hidden temporary sibling renamed into place, so
// the gallery never sees a torn file) and raises the notification once the file is
// complete. A save that the engine's end cuts short is written as the engine ends.
// The counter n lives in the preference store and counts the pictures written: a save
// that fails leaves it as it was; the date is the clock service's local date.
//
// The gallery must outlive the engines it saves for (the host owns both).
class DesktopGallery : public GallerySaver {
  public:
    explicit DesktopGallery(std::string picturesRoot);

    // Far beyond any phone's pictures; a counter past it is taken as broken.
    static constexpr long long kMaxNumber = 999999999999LL;

    // The desktop's pictures folder: `xdg-user-dir PICTURES`, else $XDG_PICTURES_DIR, else
    // ~/Pictures.
    static std::string DefaultPicturesRoot();
    // The preference that counts the pictures of a file-name stem.
    static std::string CounterKey(const std::string& fileStem);
    // "<stem>_<n>_<dd-MM-yy>.png"
    static std::string FileName(const std::string& fileStem, long long number, int day, int month,
                                int year);
    // PNG bytes of a picture (rows written top first).
    static std::string EncodePng(const Picture& picture);

    void Save(Engine& engine, const std::string& fileStem, const std::string& album,
              bool notify) override;
    Event<>& FinishedSaving() override { return finished_; }

    const std::string& PicturesRoot() const { return root_; }
    void SetPicturesRoot(std::string root) { root_ = std::move(root); }
    // "<root>/DCIM/<album>"
    std::string AlbumFolder(const std::string& album) const;
    // Full paths of the pictures written, in order.
    const std::vector<std::string>& SavedFiles() const { return saved_; }
    // The names of an album's complete pictures, sorted: what a gallery shows.
    std::vector<std::string> Pictures(const std::string& album) const;
    // Removes what crashed saves left in an album (see RemoveStaleTemporaries in
    // AtomicFile.h); the host calls it when the app starts.
    size_t RemoveStaleTemporaries(const std::string& album) const;

  protected:
    // Called once a picture's file is complete, before the notification: a host that hands
    // the file on (the web offers it to the user) does it here.
    virtual void OnWritten(Engine& /*engine*/, const std::string& /*path*/,
                           const std::string& /*png*/) {}

  private:
    void Write(Engine& engine, PicturePtr picture, const std::string& path, const std::string& key,
               long long number, bool notify) noexcept;

    std::string root_;
    Event<> finished_;
    std::vector<std::string> saved_;
    // Paths that saves of this frame will write.
    std::set<std::string> pending_;
};

}  // namespace wf
