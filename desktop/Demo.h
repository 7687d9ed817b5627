#pragma once

#include <string>
#include <vector>

namespace wf::host {

// The built-in run script of `wayfable demo`: the whole walk through the app, from the
// first run to the saved screenshot. Its stage pictures are named relative to the run's
// picture folder.
const std::string& DemoScript();

// A stage of the demo as its readable transcript tells it: the numbered heading, the
// transcript lines up to the next one, and the pictures its screenshot lines wrote.
struct DemoStage {
    std::string heading;
    std::vector<std::string> lines;
    std::vector<std::string> pictures;
};

// The stages of a readable transcript, in order.
std::vector<DemoStage> DemoStages(const std::vector<std::string>& transcript);
// A page that shows the stages in order, each picture beside its heading and transcript,
// then the gallery's pictures; paths are given relative to `folder`, where the page goes.
std::string DemoIndexHtml(const std::vector<DemoStage>& stages, const std::string& folder,
                          const std::vector<std::string>& gallery);
// Writes that page as <folder>/index.html and returns its path; throws PlatformError when
// it cannot be written.
std::string WriteDemoIndex(const std::string& folder, const std::vector<std::string>& transcript,
                           const std::vector<std::string>& gallery);

}  // namespace wf::host
