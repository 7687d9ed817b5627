#include "backends/DesktopGallery.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

#include <fmt/format.h>
#include <spng.h>

#include "backends/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/Engine.h"
#include "platform/FrameCapture.h"
#include "platform/Preferences.h"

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

struct EncoderFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

void RequireEncoded(int error, const char* what) {
    if (error != 0) {
        throw PlatformError(std::string("The captured frame could not be encoded as PNG (") + what +
                            ": " + spng_strerror(error) + ")");
    }
}

// clang 14 cannot place the function-type check's prologue on a free coroutine in a
// coverage-instrumented build ("Cannot represent a difference across sections").
#if defined(__clang__)
#define WF_NO_FUNCTION_TYPE_CHECK __attribute__((no_sanitize("function")))
#else
#define WF_NO_FUNCTION_TYPE_CHECK
#endif

// Runs a write when it is dropped, unless it ran.
struct WriteWhenDropped {
    std::function<void()> write;
    ~WriteWhenDropped() {
        if (write) {
            write();
        }
    }
};

// The timed part of a save: one frame after the capture, the file is written. A save that
// the engine's end cuts short (the app ends in the frame of the shot) is written as the
// sequence is dropped, so a picture that was taken is never lost silently.
WF_NO_FUNCTION_TYPE_CHECK Sequence WriteLater(std::function<void()> write) {
    WriteWhenDropped pending{std::move(write)};
    co_await NextFrame();
}

// A counter as stored; nothing when it is no count of pictures (not a number, negative,
// or so large that counting on would overflow).
std::optional<long long> ReadCounter(const std::string& stored) {
    long long value = 0;
    const char* end = stored.data() + stored.size();
    const auto [ptr, ec] = std::from_chars(stored.data(), end, value);
    if (ec != std::errc() || ptr != end || value < 0 || value > DesktopGallery::kMaxNumber) {
        return std::nullopt;
    }
    return value;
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
    if (picture.bytes.size() < picture.RowBytes() * static_cast<size_t>(picture.height)) {
        throw PlatformError("The captured frame holds fewer bytes than its size needs");
    }
    // A picture whose every alpha is 255 (a captured frame always is) is written without
    // its alpha: the same picture, a quarter fewer bytes to compress.
    const size_t rowBytes = picture.RowBytes();
    const size_t pictureBytes = rowBytes * static_cast<size_t>(picture.height);
    bool dropAlpha = picture.format == PixelFormat::RGBA32;
    for (size_t i = 3; dropAlpha && i < pictureBytes; i += 4) {
        dropAlpha = picture.bytes[i] == 255;
    }
    spng_ihdr ihdr{};
    ihdr.width = static_cast<uint32_t>(picture.width);
    ihdr.height = static_cast<uint32_t>(picture.height);
    ihdr.bit_depth = 8;
    switch (dropAlpha ? PixelFormat::RGB24 : picture.format) {
        case PixelFormat::RGB24:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR;
            break;
        case PixelFormat::RGBA32:
            ihdr.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
            break;
        case PixelFormat::Gray8:
            ihdr.color_type = SPNG_COLOR_TYPE_GRAYSCALE;
            break;
    }
    const std::unique_ptr<spng_ctx, EncoderFree> ctx(spng_ctx_new(SPNG_CTX_ENCODER));
    if (!ctx) {
        throw PlatformError("The captured frame could not be encoded as PNG (out of memory)");
    }
    RequireEncoded(spng_set_option(ctx.get(), SPNG_ENCODE_TO_BUFFER, 1), "buffer");
    RequireEncoded(spng_set_ihdr(ctx.get(), &ihdr), "header");
    // Chosen by measurement (bench/ScreenshotBench.cpp, a 720 x 1280 frame of the story
    // scene): zlib's fastest level with every row filtered against the one above encodes
    // in about a quarter of the time of stb at its level 8, with a smaller file; trying
    // every filter per row, or higher levels, costs two to five times as much for a few
    // percent.
    RequireEncoded(spng_set_option(ctx.get(), SPNG_IMG_COMPRESSION_LEVEL, 1), "level");
    RequireEncoded(spng_set_option(ctx.get(), SPNG_FILTER_CHOICE, SPNG_FILTER_CHOICE_UP), "filter");
    RequireEncoded(spng_encode_image(ctx.get(), nullptr, 0, SPNG_FMT_PNG,
                                     SPNG_ENCODE_PROGRESSIVE | SPNG_ENCODE_FINALIZE),
                   "start");
    // Pictures are held bottom row first; PNG starts at the top.
    std::vector<uint8_t> rgb(dropAlpha ? static_cast<size_t>(picture.width) * 3 : 0);
    for (int row = picture.height - 1; row >= 0; --row) {
        const uint8_t* bytes = picture.bytes.data() + rowBytes * static_cast<size_t>(row);
        if (dropAlpha) {
            for (size_t x = 0; x < static_cast<size_t>(picture.width); ++x) {
                rgb[3 * x] = bytes[4 * x];
                rgb[3 * x + 1] = bytes[4 * x + 1];
                rgb[3 * x + 2] = bytes[4 * x + 2];
            }
            bytes = rgb.data();
        }
        const int e = spng_encode_row(ctx.get(), bytes, dropAlpha ? rgb.size() : rowBytes);
        if (e != 0 && !(e == SPNG_EOI && row == 0)) {
            RequireEncoded(e, "row");
        }
    }
    size_t size = 0;
    int error = 0;
    const std::unique_ptr<void, decltype(&std::free)> png(
        spng_get_png_buffer(ctx.get(), &size, &error), &std::free);
    RequireEncoded(png ? error : (error != 0 ? error : SPNG_EINTERNAL), "buffer");
    return std::string(static_cast<const char*>(png.get()), size);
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
        if (const auto counted = ReadCounter(stored)) {
            number = *counted;
        } else {
            engine.GetLog().Warning("The gallery counter \"" + key + "\" holds \"" + stored +
                                    "\", not a count of pictures; counting goes on from the "
                                    "album's files");
        }
    }

    const auto local = engine.GetClock().Now().Local();
    const std::chrono::year_month_day date(std::chrono::floor<std::chrono::days>(local));
    const int day = static_cast<int>(static_cast<unsigned>(date.day()));
    const int month = static_cast<int>(static_cast<unsigned>(date.month()));
    const int year = static_cast<int>(date.year());

    // Never write over a picture that is already there (a reset counter, a lost preference)
    // or that an earlier save of this frame is about to write.
    const std::string folder = AlbumFolder(album);
    std::string path;
    do {
        if (number >= kMaxNumber) {
            throw PlatformError("The gallery album \"" + album + "\" has no picture number left");
        }
        ++number;
        path = folder + "/" + FileName(fileStem, number, day, month, year);
    } while (std::filesystem::exists(path) || pending_.count(path) != 0);
    pending_.insert(path);

    // The encoding and the file's write begin now, on a worker where the build has
    // threads, so that neither falls on a frame; the save completes one frame later on the
    // engine's thread, which waits for the worker there only if it is not done by then.
    std::shared_ptr<std::future<Encoded>> job;
    if constexpr (kThreadsAvailable) {
        try {
            job = std::make_shared<std::future<Encoded>>(
                std::async(std::launch::async,
                           [this, picture, path] { return EncodeAndWrite(*picture, path); }));
        } catch (const std::system_error&) {
            job = nullptr;  // no thread to be had: the frame after does it all
        }
    }
    engine.Sequences().Start(WriteLater([this, &engine, job, picture, path, key, number, notify] {
                                 Finish(engine, job ? job->get() : EncodeAndWrite(*picture, path),
                                        path, key, number, notify);
                             }),
                             engine.GetTime().time, "GallerySaver");
}

DesktopGallery::Encoded DesktopGallery::EncodeAndWrite(const Picture& picture,
                                                       const std::string& path) const noexcept {
    Encoded result;
    try {
        result.png = Encode(picture);
        WriteFileAtomically(path, result.png);
    } catch (const std::exception& e) {
        result.png.clear();
        result.error = e.what();
    } catch (...) {
        result.png.clear();
        result.error = "an unknown failure";
    }
    return result;
}

void DesktopGallery::Finish(Engine& engine, Encoded written, const std::string& path,
                            const std::string& key, long long number, bool notify) noexcept {
    pending_.erase(path);
    Log& log = engine.GetLog();
    try {
        if (!written.error.empty()) {
            // The counter stays: a picture that is not there has used no number.
            log.Error("The screenshot \"" + path + "\" could not be saved: " + written.error);
            return;
        }
        const std::string png = std::move(written.png);
        saved_.push_back(path);
        // Counted once the file is complete; never back, as saves may end out of order.
        try {
            Preferences& prefs = engine.Prefs();
            const auto stored = ReadCounter(prefs.GetString(key));
            if (!stored || *stored < number) {
                prefs.SetString(key, std::to_string(number));
            }
        } catch (const std::exception& e) {
            log.Warning("The gallery counter \"" + key + "\" could not be kept: " + e.what());
        }
        OnWritten(engine, path, png);
        if (notify) {
            finished_.Invoke(log);
        }
    } catch (const std::exception& e) {
        log.Error("The screenshot \"" + path + "\": " + e.what());
    } catch (...) {
        log.Error("The screenshot \"" + path + "\": an unknown failure");
    }
}

std::vector<std::string> DesktopGallery::Pictures(const std::string& album) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(AlbumFolder(album), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // Hidden files are pictures being written (or left by a crash), not pictures.
        if (name.empty() || name.front() == '.' || name.size() <= 4 ||
            name.compare(name.size() - 4, 4, ".png") != 0) {
            continue;
        }
        // Only what holds a picture: a regular file, or a link that ends at one; never a
        // folder, a pipe or a device, nor a link to one.
        std::error_code statusError;
        if (it->is_regular_file(statusError) && !statusError) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

size_t DesktopGallery::RemoveStaleTemporaries(const std::string& album) const {
    return wf::RemoveStaleTemporaries(AlbumFolder(album));
}

}  // namespace wf
