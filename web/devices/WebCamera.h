#pragma once

#include <cstdint>
#include <string>

#include "platform/CameraFeed.h"
#include "platform/Permissions.h"

namespace wf {

// The phone's rear camera through getUserMedia, as the camera picture drawn behind the
// scene and as the camera permission. The browser has no separate permission question: the
// camera is granted once getUserMedia has given a stream, and asking for the permission
// opens the camera (the browser shows its prompt the first time). A refusal
// (NotAllowedError) is the refused state, with a banner that says how to allow the camera;
// a request while refused tries again, which costs nothing when the browser still blocks
// it. getUserMedia exists only in a secure context (https or localhost).
//
// Each camera frame is drawn downscaled (to fit kMaxSide) into the wasm heap as a fresh
// picture, rows bottom-up as pictures are held, at most once per new video frame, when the
// renderer asks for it.
class WebCamera : public CameraFeed, public Permissions {
  public:
    static constexpr int kMaxSide = 640;

    WebCamera() = default;
    ~WebCamera() override;
    WebCamera(const WebCamera&) = delete;
    WebCamera& operator=(const WebCamera&) = delete;

    PicturePtr CurrentPicture() const override;

    // Only the camera permission exists here; any other is never granted, and asking for
    // it throws PlatformError.
    bool IsGranted(const std::string& permission) const override;
    void Request(const std::string& permission) override;

    // The user (or the browser) refused the camera.
    bool IsRefused() const;
    // Lets the camera go (its scene ended, the page was hidden, or another part of the
    // page, such as an AR session, takes it); a later request opens it again.
    void Stop();
    // Whether the camera is open or being opened.
    bool Open() const;
    // How many times the app has asked for the camera, so that the host can tell which
    // scene wants it.
    uint64_t Requests() const { return requests_; }

  private:
    mutable PicturePtr latest_;
    uint64_t requests_ = 0;
};

}  // namespace wf
