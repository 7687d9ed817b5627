#include "backends/DesktopGallery.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <fmt/format.h>

#include "backends/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FrameCapture.h"
#include "platform/Preferences.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace wf {

namespace {

// Album and stem become path parts; they must stay one folder and one file name.
void RequirePlainName(const std::string& name, const char* what) {
    if (name.empty() || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || name.find('\0') != std::string::npos ||
        name.find("..") != std::string::npos) {
        throw PlatformError(std::string("The gallery ") + what + " \"" + name +
                            "\" is not a plain name");
    }
}

std::string TrimLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

std::string RunXdgUserDir() {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen("xdg-user-dir PICTURES 2>/dev/null", "r"),
                                               ::pclose);
    if (!pipe) {
        return {};
    }
    std::string out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        out += buffer;
    }
    return TrimLine(out);
}

void AppendBytes(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
}

// clang 14 cannot place the function-type check's prologue on a free coroutine in a
// coverage-instrumented build ("Cannot represent a difference across sections").
#if defined(__clang__)
#define WF_NO_FUNCTION_TYPE_CHECK __attribute__((no_sanitize("function")))
#else
#define WF_NO_FUNCTION_TYPE_CHECK
#endif

// The timed part of a save: one frame after the capture, the file is written.
WF_NO_FUNCTION_TYPE_CHECK Sequence WriteLater(std::function<void()> write) {
    co_await NextFrame();
    write();
}

}  // namespace

DesktopGallery::DesktopGallery(std::string picturesRoot) : root_(std::move(picturesRoot)) {}

std::string DesktopGallery::DefaultPicturesRoot() {
    const char* home = std::getenv("HOME");
    const std::string homeDir = home != nullptr ? home : "";
    // xdg-user-dir answers the home folder itself when no pictures folder is configured.
    if (std::string xdg = RunXdgUserDir(); !xdg.empty() && xdg != homeDir) {
        return xdg;
    }
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env != nullptr && *env != '\0') {
        return env;
    }
    return homeDir + "/Pictures";
}

std::string DesktopGallery::CounterKey(const std::string& fileStem) {
    return "GalleryCounter." + fileStem;
}

std::string DesktopGallery::FileName(const std::string& fileStem, long long number, int day,
                                     int month, int year) {
    return fmt::format("{}_{}_{:02}-{:02}-{:02}.png", fileStem, number, day, month, year % 100);
}

std::string DesktopGallery::AlbumFolder(const std::string& album) const {
    return root_ + "/DCIM/" + album;
}

std::string DesktopGallery::EncodePng(const Picture& picture) {
    if (picture.Empty()) {
        throw PlatformError("The captured frame is empty");
    }
    const int components = BytesPerPixel(picture.format);
    if (picture.bytes.size() < picture.RowBytes() * static_cast<size_t>(picture.height)) {
        throw PlatformError("The captured frame holds fewer bytes than its size needs");
    }
    // Pictures are held bottom row first; PNG starts at the top.
    const auto stride = static_cast<int>(picture.RowBytes());
    const uint8_t* top =
        picture.bytes.data() + static_cast<size_t>(picture.height - 1) * picture.RowBytes();
    std::string png;
    if (stbi_write_png_to_func(AppendBytes, &png, picture.width, picture.height, components, top,
                               -stride) == 0) {
        throw PlatformError("The captured frame could not be encoded as PNG");
    }
    return png;
}

void DesktopGallery::Save(Engine& engine, const std::string& fileStem, const std::string& album,
                          bool notify) {
    RequirePlainName(fileStem, "file name");
    RequirePlainName(album, "album");
    // Captured now, while the caller still has its objects hidden.
    PicturePtr picture = engine.Capture().CaptureFrame();
    if (!picture || picture->Empty()) {
        throw PlatformError("There is no frame to save as a screenshot");
    }

    Preferences& prefs = engine.Prefs();
    const std::string key = CounterKey(fileStem);
    long long number = 0;
    if (const std::string stored = prefs.GetString(key); !stored.empty()) {
        try {
            number = std::stoll(stored);
        } catch (const std::exception&) {
            engine.GetLog().Warning("The gallery counter \"" + key + "\" holds \"" + stored +
                                    "\", not a number; counting goes on from the album's files");
        }
    }

    const auto local = engine.GetClock().Now().Local();
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(local));
    const int day = static_cast<int>(static_cast<unsigned>(date.day()));
    const int month = static_cast<int>(static_cast<unsigned>(date.month()));
    const int year = static_cast<int>(date.year());

    // Never write over a picture that is already there (a reset counter, a lost preference).
    const std::string folder = AlbumFolder(album);
    std::string path;
    do {
        ++number;
        path = folder + "/" + FileName(fileStem, number, day, month, year);
    } while (std::filesystem::exists(path));
    prefs.SetString(key, std::to_string(number));

    engine.Sequences().Start(WriteLater([this, &engine, picture, path, notify] {
                                 Write(engine, picture, path, notify);
                             }),
                             engine.GetTime().time, "GallerySaver");
}

void DesktopGallery::Write(Engine& engine, PicturePtr picture, const std::string& path,
                           bool notify) {
    std::string png;
    try {
        png = EncodePng(*picture);
        WriteFileAtomically(path, png);
    } catch (const std::exception& e) {
        engine.GetLog().Error("The screenshot \"" + path + "\" could not be saved: " + e.what());
        return;
    }
    saved_.push_back(path);
    OnWritten(engine, path, png);
    if (notify) {
        finished_.Invoke(engine.GetLog());
    }
}

}  // namespace wf
