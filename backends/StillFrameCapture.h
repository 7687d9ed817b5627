#pragma once

#include <functional>

#include "platform/FrameCapture.h"

namespace wf {

// A frame capture that hands out a still picture, for tests and headless runs until a
// renderer draws the frames. `onCapture` runs at the moment of each capture, so a test can
// look at the scene as the picture would show it.
class StillFrameCapture : public FrameCapture {
  public:
    StillFrameCapture() = default;
    explicit StillFrameCapture(PicturePtr still) : still_(std::move(still)) {}

    std::function<void()> onCapture;

    void SetStill(PicturePtr still) { still_ = std::move(still); }
    PicturePtr CaptureFrame() override;
    int CaptureCount() const { return captures_; }

    // A small RGBA picture in one colour.
    static PicturePtr Solid(int width, int height, uint8_t r, uint8_t g, uint8_t b);

  private:
    PicturePtr still_;
    int captures_ = 0;
};

}  // namespace wf
