#pragma once

#include <string>
#include <vector>

namespace wf {

class FileSystem;

// Copies the characters' sentence files that ship in the content folder
// ("<content>/SubsLib/*.json") into "<cache>/SubsLib", where the character manager reads
// them. A file already in the cache that is as new as the shipped one, or newer, is kept.
// Returns the names of the files copied.
std::vector<std::string> InstallSentenceFiles(const std::string& contentRoot, FileSystem& files);

}  // namespace wf
