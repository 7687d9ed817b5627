#pragma once

#include <string>
#include <vector>

namespace wf {

// Makes the content files a scene reads ready before its preload reads them. A host whose
// content arrives over the network (the phone's browser) fetches the story scene's files
// when the loading screen opens; a host with all its content at hand provides none, and
// scenes load at once.
//
// Such a host may also keep files for use without network, in groups the app names (the
// stories of one city, say): a group is kept whole or reported as not kept, and letting go
// of one leaves the files another kept group holds. Keeping runs on the host's side; the
// app asks for its state each frame while it shows it.
class ContentFetch {
  public:
    enum class KeepState {
        None,     // not kept (never asked for, or let go)
        Keeping,  // being fetched and stored; `share` says how far
        Kept,     // every file of the group is stored
        Failed,   // a file could not be fetched or stored; Keep again retries
    };
    struct Keeping {
        KeepState state = KeepState::None;
        float share = 0.0f;  // 0 to 1 while keeping, 1 once kept
    };

    virtual ~ContentFetch() = default;

    // Begins fetching what scene `buildIndex` reads, unless that is under way, and returns
    // the share done, from 0 to 1. 1 means every file is there or has failed; a failed
    // file is then missing, which the scene's reader reports as it does for any content.
    // After a pass with failures, the next call begins a new one for what is still missing.
    virtual float Fetch(int buildIndex) = 0;
    // Narrows what the story scene's fetches bring to `files` (content paths: what the story
    // being opened reads), from the next pass on. Until it is called a fetch brings every
    // story file.
    virtual void FetchOnly(const std::vector<std::string>& files) { (void)files; }

    // Whether this host can keep files for use without network at all; the others below
    // do nothing where it cannot.
    virtual bool CanKeep() const { return false; }
    // Begins keeping `files` (content paths, "Narration/LIS_en.ogg") as `group`: what is
    // already stored counts at once, the rest is fetched. Asking again for a group that is
    // kept checks that its files are still there, and fetches any that went.
    virtual void Keep(const std::string& group, const std::vector<std::string>& files) {
        (void)group;
        (void)files;
    }
    // Lets go of the group's files, except those another group still keeps or wants, and
    // those of a story being fetched or told now.
    virtual void Release(const std::string& group) { (void)group; }
    // The group's state as it stands.
    virtual Keeping Kept(const std::string& group) const {
        (void)group;
        return {};
    }
};

}  // namespace wf
