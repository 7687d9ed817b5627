#include "web/devices/WebGallery.h"

#include <filesystem>
#include <system_error>

#include "platform/Engine.h"

extern "C" {
void wf_js_gallery_offer(const char* name, const char* bytes, int length);
}

namespace wf {

WebGallery::WebGallery(std::string picturesRoot) : DesktopGallery(std::move(picturesRoot)) {}

void WebGallery::OnWritten(Engine& engine, const std::string& path, const std::string& png) {
    const std::string name = std::filesystem::path(path).filename().string();
    // The page copies the bytes at once; the offer itself finishes later, in the page.
    wf_js_gallery_offer(name.c_str(), png.data(), static_cast<int>(png.size()));
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) {
        engine.GetLog().Warning("The offered screenshot \"" + path +
                                "\" stays in the browser's storage: " + ec.message());
    }
}

}  // namespace wf
