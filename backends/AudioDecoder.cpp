#include "backends/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "backends/AtomicFile.h"
#include "platform/PlatformError.h"

// The C headers that stb_vorbis includes, first, so that the two names below are
// replaced in the decoder's own code alone.
#include <alloca.h>
#include <assert.h>
#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <unordered_map>

namespace wf {
namespace {

// stb_vorbis takes its memory from malloc and free, and Debian's version mishandles it on
// hostile streams: when a comment's allocation fails it frees comment pointers it never
// set (a crash), when the set-up fails after a sparse codebook it leaks that codebook's
// lengths, and a few bytes of set-up can declare codebooks of millions of entries that
// take seconds and hundreds of MB to build. Its allocations come from here instead:
// zeroed, so that such a free sees null; refused once a stream's decoder holds more than
// any real stream needs, as a failed allocation it handles; and recorded while a stream
// is decoded, so that a failed open leaves nothing behind. (The comment header, whose
// lengths it trusts most, is checked before it sees it.)
constexpr size_t kMaxVorbisMemory = size_t{16} << 20;  // a narration stream needs ~170 KB

// The blocks of one stream's decoding and their sizes; what the decoder did not free goes
// with it.
class VorbisMemory {
  public:
    VorbisMemory() { current = this; }
    ~VorbisMemory() {
        current = nullptr;
        for (const auto& [block, size] : blocks_) {
            free(block);
        }
    }
    VorbisMemory(const VorbisMemory&) = delete;
    VorbisMemory& operator=(const VorbisMemory&) = delete;

    static void* Allocate(size_t size) {
        VorbisMemory* memory = current;
        if (memory != nullptr && size > kMaxVorbisMemory - memory->held_) {
            return nullptr;
        }
        void* block = calloc(1, size);
        if (block != nullptr && memory != nullptr) {
            memory->blocks_.emplace(block, size);
            memory->held_ += size;
        }
        return block;
    }
    static void Free(void* block) {
        if (VorbisMemory* memory = current; memory != nullptr && block != nullptr) {
            if (const auto it = memory->blocks_.find(block); it != memory->blocks_.end()) {
                memory->held_ -= it->second;
                memory->blocks_.erase(it);
            }
        }
        free(block);
    }

  private:
    static thread_local VorbisMemory* current;
    std::unordered_map<void*, size_t> blocks_;
    size_t held_ = 0;
};

thread_local VorbisMemory* VorbisMemory::current = nullptr;

// The set-up's codebook arithmetic (the number of values of a lookup table) converts
// floor(pow(...)) and floor(exp(...)) to int, and a stream can declare sizes that make them
// infinite or not a number, which no int holds. Within ±2^30 every comparison with a real
// codebook's entries (fewer than 2^24) comes out as before, and the one increment after it
// cannot overflow; such a stream is then refused as a broken set-up.
double VorbisFloor(double x) {
    if (std::isnan(x)) {
        return 0;
    }
    return std::clamp(std::floor(x), -1073741824.0, 1073741824.0);
}

}  // namespace
}  // namespace wf

#define malloc(size) wf::VorbisMemory::Allocate(size)
#define free(block) wf::VorbisMemory::Free(block)
#define floor(x) wf::VorbisFloor(x)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-value"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#if defined(__clang__)
#pragma GCC diagnostic ignored "-Wunknown-warning-option"
#endif
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_PUSHDATA_API
#include <stb/stb_vorbis.h>
#pragma GCC diagnostic pop
#undef malloc
#undef free
#undef floor

namespace wf {

namespace {

// Ten minutes of 48 kHz stereo: the decoder stops a stream that claims more.
constexpr size_t kMaxSamples = size_t{48000} * 2 * 600;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw PlatformError("The audio file \"" + path + "\" " + why);
}

std::string ReadFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Fail(path, "does not exist");
    }
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) {
        Fail(path, "cannot be read");
    }
    if (size > kMaxAudioFileBytes) {
        Fail(path, "is larger than " + std::to_string(kMaxAudioFileBytes >> 20) + " MB");
    }
    try {
        return ReadWholeFile(path, kMaxAudioFileBytes);
    } catch (const FileReadError& e) {
        Fail(path, e.Reason());
    }
}

uint32_t Le32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t Le16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// RIFF WAVE with integer PCM (8, 16, 24 or 32 bits) or 32-bit float samples. Every chunk
// length is checked against what is left of the file.
std::shared_ptr<AudioClip> DecodeWav(const std::string& bytes, const std::string& path) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    const unsigned char* samples = nullptr;
    size_t sampleBytes = 0;
    for (size_t at = 12; at + 8 <= size;) {
        const uint32_t length = Le32(data + at + 4);
        const size_t body = at + 8;
        if (length > size - body) {
            Fail(path, "is a WAV file cut short");
        }
        if (std::memcmp(data + at, "fmt ", 4) == 0 && length >= 16) {
            format = Le16(data + body);
            channels = Le16(data + body + 2);
            rate = static_cast<int>(std::min<uint32_t>(Le32(data + body + 4), INT32_MAX));
            bits = Le16(data + body + 14);
            if (format == 0xFFFE && length >= 26) {  // WAVE_FORMAT_EXTENSIBLE: the sub-format
                format = Le16(data + body + 24);
            }
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            samples = data + body;
            sampleBytes = length;
        }
        at = body + length + (length & 1u);
    }
    const bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    const bool floats = format == 3 && bits == 32;
    if (!pcm && !floats) {
        Fail(path, "is a WAV file with a sample format other than PCM or 32-bit float");
    }
    if (channels <= 0 || channels > kMaxChannels || rate <= 0 || rate > kMaxSampleRate ||
        samples == nullptr) {
        Fail(path, "has no usable sound format");
    }
    const size_t width = static_cast<size_t>(bits / 8);
    const size_t count =
        sampleBytes / width / static_cast<size_t>(channels) * static_cast<size_t>(channels);
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = rate;
    clip->channels = channels;
    clip->samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* p = samples + i * width;
        float v = 0.0f;
        if (floats) {
            const uint32_t u = Le32(p);
            std::memcpy(&v, &u, sizeof v);
            // An infinity or NaN would reach the mixer and the lip-sync's level as it is.
            if (!std::isfinite(v)) {
                Fail(path, "is a WAV file with a sample that is not a number");
            }
        } else if (bits == 8) {
            v = (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<float>(static_cast<int16_t>(Le16(p))) / 32768.0f;
        } else if (bits == 24) {
            const int32_t s = static_cast<int32_t>(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 |
                                                   uint32_t(p[2]) << 24) >>
                              8;
            v = static_cast<float>(s) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(Le32(p))) / 2147483648.0f;
        }
        clip->samples[i] = v;
    }
    return clip;
}

// The comment header of an Ogg Vorbis stream: the packet that begins on its second page,
// as stb_vorbis reads it. Whether the lengths it declares fit inside it and the comments
// are few. stb_vorbis trusts them: a count whose list it cannot make room for ends in a
// walk through that missing list.
bool CommentHeaderFits(const std::string& bytes) {
    constexpr uint32_t kMaxComments = 4096;
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    std::string packet;
    bool whole = false;
    for (size_t at = 0, page = 1; !whole && at + 27 <= size; ++page) {
        if (bytes.compare(at, 4, "OggS") != 0) {
            return false;
        }
        const size_t segments = data[at + 26];
        size_t body = at + 27 + segments;
        if (body > size) {
            return false;
        }
        for (size_t k = 0; k < segments; ++k) {
            const size_t length = data[at + 27 + k];
            if (body + length > size) {
                return false;
            }
            if (page >= 2 && !whole) {
                packet.append(bytes, body, length);
                whole = length < 255;
            }
            body += length;
        }
        at = body;
    }
    if (!whole || packet.size() < 7 || packet[0] != 3 || packet.compare(1, 6, "vorbis") != 0) {
        return false;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(packet.data());
    size_t at = 7;
    // A length of what follows it, which must fit in the rest of the packet.
    const auto length = [&](uint32_t& value) {
        if (at + 4 > packet.size()) {
            return false;
        }
        value = Le32(p + at);
        at += 4;
        return value <= packet.size() - at;
    };
    uint32_t vendor = 0;
    uint32_t count = 0;
    if (!length(vendor)) {
        return false;
    }
    at += vendor;
    if (!length(count) || count > kMaxComments) {
        return false;
    }
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t comment = 0;
        if (!length(comment)) {
            return false;
        }
        at += comment;
    }
    return true;
}

std::shared_ptr<AudioClip> DecodeVorbis(const std::string& bytes, const std::string& path) {
    if (!CommentHeaderFits(bytes)) {
        Fail(path, "cannot be decoded: its Ogg Vorbis comment header is broken");
    }
    // Declared first, so that it ends after the decoder is closed.
    const VorbisMemory memory;
    int error = 0;
    std::unique_ptr<stb_vorbis, void (*)(stb_vorbis*)> vorbis(
        stb_vorbis_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                               static_cast<int>(bytes.size()), &error, nullptr),
        stb_vorbis_close);
    if (!vorbis) {
        Fail(path, "cannot be decoded: not a readable Ogg Vorbis stream (error " +
                       std::to_string(error) + ")");
    }
    const stb_vorbis_info info = stb_vorbis_get_info(vorbis.get());
    if (info.channels <= 0 || info.channels > kMaxChannels || info.sample_rate == 0 ||
        info.sample_rate > static_cast<unsigned>(kMaxSampleRate)) {
        Fail(path, "has no usable sound format");
    }
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(info.sample_rate);
    clip->channels = info.channels;
    // Read in blocks: the frame count a stream declares may differ from what decodes.
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        const int frames = stb_vorbis_get_samples_float_interleaved(
            vorbis.get(), info.channels, block.data(), static_cast<int>(block.size()));
        if (frames <= 0) {
            break;
        }
        const size_t got = static_cast<size_t>(frames) * static_cast<size_t>(info.channels);
        if (clip->samples.size() + got > kMaxSamples) {
            Fail(path, "is longer than ten minutes");
        }
        // A damaged packet can decode to infinities or NaN, which would reach the mixer and
        // the lip-sync's level as they are.
        for (size_t k = 0; k < got; ++k) {
            if (!std::isfinite(block[k])) {
                Fail(path, "cannot be decoded: the Ogg Vorbis stream holds a sample that is not a number");
            }
        }
        clip->samples.insert(clip->samples.end(), block.begin(),
                             block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (clip->samples.empty()) {
        Fail(path, "cannot be decoded: the Ogg Vorbis stream holds no sound");
    }
    return clip;
}

}  // namespace

AudioClipPtr DecodeAudioBytes(const std::string& bytes, const std::string& path) {
    std::shared_ptr<AudioClip> clip;
    if (bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 &&
        bytes.compare(8, 4, "WAVE") == 0) {
        clip = DecodeWav(bytes, path);
    } else if (bytes.size() >= 4 && bytes.compare(0, 4, "OggS") == 0) {
        clip = DecodeVorbis(bytes, path);
    } else {
        Fail(path, "is neither WAV nor Ogg Vorbis");
    }
    clip->name = std::filesystem::path(path).stem().string();
    return clip;
}

AudioClipPtr DecodeAudioFile(const std::string& path) {
    return DecodeAudioBytes(ReadFile(path), path);
}

}  // namespace wf
