#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/FileSystem.h"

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

// Reads a whole file; throws PlatformError naming the file when it is missing, a folder,
// unreadable, or larger than `maxBytes` (checked before reading).
std::string ReadWholeFile(const std::string& path, uint64_t maxBytes = FileSystem::kMaxReadBytes);

}  // namespace wf
