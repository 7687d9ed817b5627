#include "backends/AudioDecoder.h"

#include <filesystem>
#include <memory>

#include <sndfile.h>

#include "platform/PlatformError.h"

namespace wf {

namespace {
struct SndFileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};
}  // namespace

AudioClipPtr DecodeAudioFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        throw PlatformError("The audio file \"" + path + "\" does not exist");
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file) {
        throw PlatformError("The audio file \"" + path +
                            "\" cannot be decoded: " + sf_strerror(nullptr));
    }
    const int major = info.format & SF_FORMAT_TYPEMASK;
    const int minor = info.format & SF_FORMAT_SUBMASK;
    const bool wav = major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX;
    const bool vorbis = major == SF_FORMAT_OGG && minor == SF_FORMAT_VORBIS;
    if (!wav && !vorbis) {
        throw PlatformError("The audio file \"" + path + "\" is neither WAV nor Ogg Vorbis");
    }
    if (info.channels <= 0 || info.samplerate <= 0 || info.frames < 0) {
        throw PlatformError("The audio file \"" + path + "\" has no usable sound format");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::filesystem::path(path).stem().string();
    clip->sampleRate = info.samplerate;
    clip->channels = info.channels;
    // Read in blocks: Ogg files may report a frame count that differs from what decodes.
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    const sf_count_t blockFrames = 4096;
    for (;;) {
        const sf_count_t got = sf_readf_float(file.get(), block.data(), blockFrames);
        if (got <= 0) {
            break;
        }
        clip->samples.insert(clip->samples.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(got * info.channels));
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR) {
        throw PlatformError("The audio file \"" + path +
                            "\" cannot be decoded: " + sf_strerror(file.get()));
    }
    return clip;
}

}  // namespace wf
