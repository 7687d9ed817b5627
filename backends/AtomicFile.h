#pragma once

#include <functional>
#include <string>

namespace wf {

// Writes a whole file so that a crash never leaves it torn: the text goes to a
// temporary sibling, which is flushed to disk and renamed over the old file. Creates
// missing parent folders. Throws PlatformError naming the file.
void WriteFileAtomically(const std::string& path, const std::string& text);
// Called with the path after each completed write, on the writing thread (the web host
// uses it to copy its persistent folder back to the browser's storage). One observer for
// the process; an empty function removes it.
void SetWriteObserver(std::function<void(const std::string& path)> observer);

// Reads a whole file; throws PlatformError naming the file.
std::string ReadWholeFile(const std::string& path);

}  // namespace wf
