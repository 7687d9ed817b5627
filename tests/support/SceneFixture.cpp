/*
 * Drives an Engine built on the fixture's own device, files and preferences, in fixed frames of
 * kFrame. Time moves only when a test steps it, and presses go through the input queue.
 */
#include "tests/support/SceneFixture.h"

#include <stdexcept>

#include "platform/Button.h"
#include "platform/TextLabel.h"

#include <unistd.h>
#include <atomic>
#include <cmath>

namespace wf::test {

namespace {
std::string MakeTempDir() {
    static std::atomic<int> counter{0};
    const auto base =
        std::filesystem::temp_directory_path() /
        ("wayfable-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // Process ids get reused, so a killed run may have left a folder of this name.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    return base.string();
}
}  // namespace

TempDir::TempDir() : path_(MakeTempDir()) {}

TempDir::~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

SceneFixture::SceneFixture() : files_(temp_.Path() + "/cache") {
    engine_ = std::make_unique<Engine>(device_.MakeServices(&files_, &prefs_));
}

SceneFixture::~SceneFixture() {
    // The engine holds pointers to files_ and prefs_, so it goes before any member.
    engine_.reset();
}

void SceneFixture::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine_->Step(kFrame);
    }
}

SceneObject& SceneFixture::Object(const std::string& path) {
    SceneObject* o = engine_->FindObject(path);
    if (o == nullptr) {
        ADD_FAILURE() << "no object " << path;
        throw std::runtime_error("no object " + path);
    }
    return *o;
}

const std::string& SceneFixture::Text(const std::string& path) {
    return Object(path).RequireComponent<TextLabel>().text;
}

bool SceneFixture::Press(const std::string& path) {
    bool taken = false;
    Button& button = Object(path).RequireComponent<Button>();
    // Captures a local by reference, so it must run within the frame stepped next.
    engine_->QueueInput([&] { taken = button.Press(); });
    StepFrames(1);
    return taken;
}

void SceneFixture::StepSeconds(double seconds) {
    // Rounded, since a quotient just under 60 would truncate to 59.
    StepFrames(static_cast<int>(std::lround(seconds / kFrame)));
}

}  // namespace wf::test
