#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/GallerySaver.h"
#include "platform/Picture.h"

namespace wf {

// The photo gallery of a desktop: albums are folders under "<pictures root>/DCIM". A save
// captures the frame at once and writes "<stem>_<n>_<dd-MM-yy>.png" (through a hidden
// temporary sibling renamed into place, so the gallery never sees a torn file); one frame
// later, as a timed operation of the engine, it completes and raises the notification. A
// save that the engine's end cuts short is completed as the engine ends.
// The counter n lives in the preference store and counts the pictures written: a save
// that fails leaves it as it was; the date is the clock service's local date.
//
// Threads: where the build has them (kThreadsAvailable), the PNG encoding and the file's
// write run on a worker started by Save, which touches only the captured picture and the
// file; everything else (the counter, SavedFiles, OnWritten, the notification) happens on
// the engine's thread when the save completes, which waits for the worker if it is not
// done one frame after the shot. Without threads (the web) the frame after does it all.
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
    // The names of an album's complete pictures, sorted: what a gallery shows. Only
    // visible ".png" names of regular files (or of links that end at one) count.
    std::vector<std::string> Pictures(const std::string& album) const;
    // Removes what crashed saves left in an album (see RemoveStaleTemporaries in
    // AtomicFile.h); the host calls it when the app starts.
    size_t RemoveStaleTemporaries(const std::string& album) const;

  protected:
    // Called once a picture's file is complete, before the notification: a host that hands
    // the file on (the web offers it to the user) does it here.
    virtual void OnWritten(Engine& /*engine*/, const std::string& /*path*/,
                           const std::string& /*png*/) {}
    // The file's bytes for a captured picture: EncodePng. Runs on the save's worker.
    virtual std::string Encode(const Picture& picture) const { return EncodePng(picture); }

  private:
    // What the encoding and the write came to: the file's bytes, or the failure.
    struct Encoded {
        std::string png;
        std::string error;
    };
    Encoded EncodeAndWrite(const Picture& picture, const std::string& path) const noexcept;
    void Finish(Engine& engine, Encoded written, const std::string& path, const std::string& key,
                long long number, bool notify) noexcept;

    std::string root_;
    Event<> finished_;
    std::vector<std::string> saved_;
    // Paths that saves of this frame will write.
    std::set<std::string> pending_;
};

}  // namespace wf
