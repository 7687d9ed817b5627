#pragma once

// The benchmarks' simulated phone: the shipped content (or a generated catalogue), the
// first-run flow already done, standing in Lisbon with the built-in AR recording.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "backends/ContentResources.h"
#include "backends/DiskFileSystem.h"
#include "backends/FilePreferences.h"
#include "backends/SimulatedAREngine.h"
#include "backends/SimulatedDevice.h"
#include "bench/GeneratedCatalogue.h"
#include "platform/Button.h"
#include "platform/Engine.h"
#include "scenes/AppScenes.h"

namespace wf::bench {

// The shipped content with, from `stories` > 0, a generated catalogue of that many stories
// in place of the shipped one (each story's thumbnail a shipped story's, so every card has
// one).
class BenchContent : public Resources {
  public:
    explicit BenchContent(int stories)
        : content_(std::string(WF_SOURCE_DIR) + "/content"),
          catalogue_(stories > 0 ? bench::GeneratedCatalogue(stories) : std::string()) {}
    bool Exists(const std::string& path) const override { return content_.Exists(path); }
    std::string LoadText(const std::string& path) const override {
        return !catalogue_.empty() && path == "Catalogue/stories" ? catalogue_
                                                                  : content_.LoadText(path);
    }
    PicturePtr LoadPicture(const std::string& path) const override {
        return content_.LoadPicture(bench::ShippedThumbnail(path));
    }
    AudioClipPtr LoadAudioClip(const std::string& path) const override {
        return content_.LoadAudioClip(path);
    }
    std::string Root() const override { return content_.Root(); }

  private:
    ContentResources content_;
    std::string catalogue_;
};

// A simulated phone in Lisbon with the shipped content (or a generated catalogue of
// `stories`), the first-run flow already done, that opens the nearest story and lets the
// AR recording find the floor.
class Phone {
  public:
    explicit Phone(int stories = 0)
        : dir_(std::filesystem::temp_directory_path() /
               ("wayfable-bench-phone-" + std::to_string(::getpid()))),
          files_((dir_ / "cache").string()),
          content_(stories) {
        std::filesystem::create_directories(dir_ / "cache");
        files_.WriteText(files_.CachePath() + "/cachedinfo.json",
                         R"({"WatchedTutorial":1,"Language":"en","SelectedLanguage":0})");
        prefs_.SetString("Language", "en");
        device_.location.position = {38.7075f, -9.1364f};
        engine_ = std::make_unique<Engine>(device_.MakeServices(&files_, &prefs_, &content_));
        engine_->GetLog().SetKeepEntries(false);
        engine_->Touches().screenSize = {720, 1280};
        ar_.LoadBuiltIn();
        ar_.Attach(*engine_);
        RegisterAppScenes(*engine_);
    }
    ~Phone() {
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Frames of 1/30 s; a background load's reading is waited for, as a host waits.
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            if (const auto& load = engine_->PendingSceneLoad(); load && !load->ReadingDone()) {
                load->WaitForReading();
            }
            engine_->Step(1.0 / 30.0);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 30)); }
    // The start scene with its list of stories filled and in order.
    void ShowStartScene() {
        engine_->LoadScene(0);
        Seconds(1);
    }
    // Presses the open control of the list's first card (the nearest story).
    void PressNearestOpen() {
        SceneObject* open = engine_->FindObject("Canvas/Stories/List")->Child(0).FindChild("Open");
        Ref<Button> button(open->RequireComponent<Button>());
        engine_->QueueInput([button] { button->Press(); });
    }
    void OpenNearestStory() {
        ShowStartScene();
        PressNearestOpen();
        Seconds(7);
    }
    Engine& GetEngine() { return *engine_; }
    // Seconds into the AR recording.
    double RecordingSeconds() const { return ar_.Elapsed(); }

  private:
    std::filesystem::path dir_;
    DiskFileSystem files_;
    MemoryPreferences prefs_;
    BenchContent content_;
    SimulatedDevice device_;
    SimulatedAREngine ar_;
    std::unique_ptr<Engine> engine_;
};

}  // namespace wf::bench
