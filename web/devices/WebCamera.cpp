#include "web/devices/WebCamera.h"

#include <memory>

#include "platform/PlatformError.h"

extern "C" {
// 0 missing, 1 asking, 2 granted (streaming), 3 refused; see web/js/camera.js.
int wf_js_camera_state();
void wf_js_camera_request();
void wf_js_camera_stop();
// 1 when a video frame newer than the last copy is there, with its size fitted to maxSide.
int wf_js_camera_next(int maxSide, int* width, int* height);
// Copies the newest frame, width x height RGBA rows bottom-up, to `out`; 0 when it is gone.
int wf_js_camera_copy(unsigned char* out, int width, int height);
}

namespace wf {

namespace {
constexpr int kAsking = 1;
constexpr int kGranted = 2;
constexpr int kRefused = 3;
}  // namespace

WebCamera::~WebCamera() {
    wf_js_camera_stop();
}

PicturePtr WebCamera::CurrentPicture() const {
    if (wf_js_camera_state() != kGranted) {
        latest_.reset();  // no stale picture once the camera has gone
        return nullptr;
    }
    int width = 0;
    int height = 0;
    if (wf_js_camera_next(kMaxSide, &width, &height) == 0 || width <= 0 || height <= 0 ||
        width > kMaxSide || height > kMaxSide) {
        return latest_;
    }
    // A fresh picture each time: the renderer keeps its texture per picture object.
    auto picture = std::make_shared<Picture>();
    picture->name = "camera";
    picture->width = width;
    picture->height = height;
    picture->format = PixelFormat::RGBA32;
    picture->bytes.resize(picture->RowBytes() * static_cast<size_t>(height));
    if (wf_js_camera_copy(picture->bytes.data(), width, height) != 0) {
        latest_ = std::move(picture);
    }
    return latest_;
}

bool WebCamera::IsGranted(const std::string& permission) const {
    return permission == kCameraPermission && wf_js_camera_state() == kGranted;
}

void WebCamera::Request(const std::string& permission) {
    if (permission != kCameraPermission) {
        throw PlatformError("The browser has no permission \"" + permission + "\" to ask for");
    }
    ++requests_;
    wf_js_camera_request();
}

bool WebCamera::Open() const {
    const int state = wf_js_camera_state();
    return state == kAsking || state == kGranted;
}

bool WebCamera::IsRefused() const {
    return wf_js_camera_state() == kRefused;
}

void WebCamera::Stop() {
    wf_js_camera_stop();
    latest_.reset();
}

}  // namespace wf
