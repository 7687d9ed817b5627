#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/FileSystem.h"
#include "platform/PlatformError.h"

namespace wf {

// Writes a whole file so that a crash never leaves it torn: the text goes to a
// temporary sibling, which is flushed to disk and renamed over the old file, and the
// folder is flushed after the rename so that the new name survives a power cut too.
// Creates missing parent folders. Before writing, removes the stale temporaries of the
// same file (see RemoveStaleTemporaries), so that a writer killed in the middle leaves
// nothing behind once the file is written again. Throws PlatformError naming the file.
//
// The temporary is ".<name>.tmp<pid>" beside the file: hidden, so that a folder's readers
// (a gallery, the `gallery` command) do not take it for a picture while it is written
// or after a crash left it behind.
void WriteFileAtomically(const std::string& path, const std::string& text);
// The temporary sibling that WriteFileAtomically writes first.
std::string TemporaryPathFor(const std::string& path);
// Removes the temporaries that crashed writers left in `folder`: those of this process's
// own writes (none is in flight when a start calls this) and of processes that are gone;
// a running process's are kept. With `fileName`, only the temporaries of that file. The
// older visible form "<name>.tmp<pid>" of ".json" and ".png" files is removed too.
// Returns how many were removed; a failure to remove one is skipped.
size_t RemoveStaleTemporaries(const std::string& folder, const std::string& fileName = "");
// Called with the path after each completed write, on the writing thread (the web host
// uses it to copy its persistent folder back to the browser's storage). One observer for
// the process; an empty function removes it.
void SetWriteObserver(std::function<void(const std::string& path)> observer);

// Why a read of a file failed, for callers that word the failure their own way.
class FileReadError : public PlatformError {
  public:
    enum class Kind {
        Missing,      // no such file
        Folder,       // a folder
        NotRegular,   // a pipe, a device, a socket: nothing with an end that is known
        TooBig,       // larger than the reader's limit, or grew past it while read
        Unreadable,   // the system refused to open or read it
        Stopped,      // the read stop check asked the read to end
        OutOfMemory,  // the memory for its text could not be had
    };
    FileReadError(Kind kind, const std::string& message, std::string reason)
        : PlatformError(message), kind_(kind), reason_(std::move(reason)) {}
    Kind GetKind() const { return kind_; }
    // The failure without the file's name, for a message that names it already: "does not
    // exist", "is not a regular file", "is 70000000 bytes, more than the 67108864 that may
    // be read".
    const std::string& Reason() const { return reason_; }

  private:
    Kind kind_;
    std::string reason_;
};

// Reads a whole regular file; throws FileReadError naming the file when it is missing, a
// folder, anything else that is not a regular file, unreadable, or larger than `maxBytes`.
// What is not a regular file is refused without being waited for: a named pipe with no
// writer, a terminal or /dev/zero never hold up the reader. The file is opened without
// blocking and looked at again on the open descriptor, so that a swap between the look
// and the open cannot slip by, then read in pieces, at most `maxBytes` even when it grows
// meanwhile, asking the read stop check between the pieces.
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes = FileSystem::kMaxReadBytes);

// Asked between the pieces of every read: when it answers true, the read ends with a
// FileReadError of kind Stopped. The command line sets its stop request here (SIGINT,
// SIGTERM); nullptr, the default, never stops a read. Safe to call from any thread.
void SetReadStopCheck(bool (*check)());

}  // namespace wf
