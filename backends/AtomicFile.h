#pragma once

#include <string>

namespace wf {

// Writes a whole file so that a crash never leaves it torn: the text goes to a
// temporary sibling, which is flushed to disk and renamed over the old file. Creates
// missing parent folders. Throws PlatformError naming the file.
void WriteFileAtomically(const std::string& path, const std::string& text);
// Reads a whole file; throws PlatformError naming the file.
std::string ReadWholeFile(const std::string& path);

}  // namespace wf
