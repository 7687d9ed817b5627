#include "backends/AudioDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Without it the header defines callback sets for C stdio files, unused here.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include "backends/AtomicFile.h"
#include "platform/PlatformError.h"

namespace wf {

namespace {

// The longest clip decoded, and the most samples one may hold (ten minutes of 48 kHz
// stereo, about 220 MB of floats): a stream that declares more is refused before it is
// decoded.
constexpr int64_t kMaxSeconds = 600;
constexpr size_t kMaxSamples = size_t{48000} * 2 * kMaxSeconds;
constexpr int kMaxChannels = 8;
constexpr int kMaxSampleRate = 384000;

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
    throw PlatformError("The audio file \"" + path + "\" " + why);
}

[[noreturn]] void Undecodable(const std::string& path, const std::string& why) {
    Fail(path, "cannot be decoded: " + why);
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

// Whether the bytes are whole, undamaged pages of one Ogg stream, of which the last one
// ends it; what is wrong with them otherwise. libvorbisfile decodes a stream cut short
// (inside a page, or after one) without a word, and a damaged page it skips; the clip
// would then end early, its subtitles running on after the voice. A clip is one stream:
// pages of another one, or after its end, are refused too.
std::string OggPagesProblem(const std::string& bytes) {
    constexpr size_t kChunk = size_t{64} << 10;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    std::string problem;
    size_t fed = 0;
    size_t at = 0;  // where the next page begins
    bool ended = false;
    int serial = 0;
    for (;;) {
        ogg_page page;
        const long n = ogg_sync_pageseek(&sync, &page);
        if (n < 0) {
            problem = "its Ogg page at byte " + std::to_string(at) + " is damaged";
            break;
        }
        if (n > 0) {
            if (ended) {
                problem =
                    "it goes on after the end of its Ogg stream, at byte " + std::to_string(at);
                break;
            }
            if (at == 0) {
                serial = ogg_page_serialno(&page);
            } else if (ogg_page_serialno(&page) != serial) {
                problem = "it holds more than one Ogg stream";
                break;
            }
            at += static_cast<size_t>(n);
            ended = ogg_page_eos(&page) != 0;
            continue;
        }
        if (fed == bytes.size()) {
            if (at < bytes.size()) {
                problem = "it is cut short inside its Ogg page at byte " + std::to_string(at);
            } else if (!ended) {
                problem = "it is cut short: its last Ogg page does not end the stream";
            }
            break;
        }
        const size_t chunk = std::min(kChunk, bytes.size() - fed);
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(chunk));
        if (buffer == nullptr) {
            problem = "its Ogg pages cannot be read";
            break;
        }
        std::memcpy(buffer, bytes.data() + fed, chunk);
        ogg_sync_wrote(&sync, static_cast<long>(chunk));
        fed += chunk;
    }
    ogg_sync_clear(&sync);
    return problem;
}

// The bytes in memory as libvorbisfile reads a file: read, seek and tell.
struct MemoryStream {
    const std::string& bytes;
    size_t at = 0;
};

size_t ReadStream(void* out, size_t size, size_t count, void* source) {
    auto& stream = *static_cast<MemoryStream*>(source);
    if (size == 0) {
        return 0;
    }
    const size_t items = std::min(count, (stream.bytes.size() - stream.at) / size);
    std::memcpy(out, stream.bytes.data() + stream.at, items * size);
    stream.at += items * size;
    return items;
}

int SeekStream(void* source, ogg_int64_t offset, int whence) {
    auto& stream = *static_cast<MemoryStream*>(source);
    const auto size = static_cast<ogg_int64_t>(stream.bytes.size());
    ogg_int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<ogg_int64_t>(stream.at);
    } else if (whence == SEEK_END) {
        base = size;
    } else if (whence != SEEK_SET) {
        return -1;
    }
    // Both within the file (at most 64 MB), so the sum cannot overflow.
    if (offset < -size || offset > size || base + offset < 0 || base + offset > size) {
        return -1;
    }
    stream.at = static_cast<size_t>(base + offset);
    return 0;
}

long TellStream(void* source) {
    return static_cast<long>(static_cast<MemoryStream*>(source)->at);
}

// An open stream, closed when it goes.
class VorbisFile {
  public:
    VorbisFile() = default;
    ~VorbisFile() {
        if (open_) {
            ov_clear(&file_);
        }
    }
    VorbisFile(const VorbisFile&) = delete;
    VorbisFile& operator=(const VorbisFile&) = delete;

    // 0, or libvorbisfile's error; on an error there is nothing to close.
    int Open(MemoryStream& stream) {
        const ov_callbacks callbacks{ReadStream, SeekStream, nullptr, TellStream};
        const int result = ov_open_callbacks(&stream, &file_, nullptr, 0, callbacks);
        open_ = result == 0;
        return result;
    }
    OggVorbis_File* operator->() { return &file_; }
    OggVorbis_File* get() { return &file_; }

  private:
    OggVorbis_File file_{};
    bool open_ = false;
};

std::string OpenError(int error) {
    switch (error) {
        case OV_ENOTVORBIS:
            return "its Ogg stream holds no Vorbis sound";
        case OV_EVERSION:
            return "its Vorbis version is not one the app reads";
        case OV_EBADHEADER:
            return "its Ogg Vorbis headers are broken";
        default:
            return "not a readable Ogg Vorbis stream (error " + std::to_string(error) + ")";
    }
}

std::shared_ptr<AudioClip> DecodeVorbis(const std::string& bytes, const std::string& path) {
    if (const std::string problem = OggPagesProblem(bytes); !problem.empty()) {
        Undecodable(path, problem);
    }
    MemoryStream stream{bytes};
    VorbisFile vorbis;
    if (const int error = vorbis.Open(stream); error != 0) {
        Undecodable(path, OpenError(error));
    }
    if (ov_streams(vorbis.get()) != 1) {
        Undecodable(path, "it holds more than one Ogg Vorbis stream");
    }
    const vorbis_info* info = ov_info(vorbis.get(), 0);
    if (info == nullptr || info->channels <= 0 || info->channels > kMaxChannels ||
        info->rate <= 0 || info->rate > kMaxSampleRate) {
        Fail(path, "has no usable sound format");
    }
    const auto channels = static_cast<size_t>(info->channels);
    // The length the stream declares (from the position its last page gives), which the
    // decoding must come to: more, or less, is a damaged stream.
    const ogg_int64_t declared = ov_pcm_total(vorbis.get(), 0);
    if (declared <= 0) {
        Undecodable(path, "the Ogg Vorbis stream holds no sound");
    }
    if (declared > info->rate * kMaxSeconds) {
        Fail(path, "is longer than ten minutes");
    }
    if (static_cast<uint64_t>(declared) * channels > kMaxSamples) {
        Fail(path, "holds more sound than ten minutes of 48 kHz stereo");
    }
    const auto frames = static_cast<size_t>(declared);
    auto clip = std::make_shared<AudioClip>();
    clip->sampleRate = static_cast<int>(info->rate);
    clip->channels = info->channels;
    // No room is set aside for the declared length: a file of a few bytes may declare ten
    // minutes, and is refused only once its packets run out.
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(vorbis.get(), &pcm, 4096, &link);
        if (got == 0) {
            break;
        }
        if (got == OV_HOLE) {
            Undecodable(path, "its Ogg Vorbis stream has a gap (a page is missing or damaged)");
        }
        if (got == OV_EBADLINK) {
            // Its set-up, read in full only now, cannot be put to use (a codebook that is
            // no code, for one).
            Undecodable(path, "its Ogg Vorbis set-up is broken");
        }
        if (got < 0) {
            Undecodable(path,
                        "its Ogg Vorbis stream is damaged (error " + std::to_string(got) + ")");
        }
        const auto n = static_cast<size_t>(got);
        if (clip->samples.size() / channels + n > frames) {
            Undecodable(path, "its Ogg Vorbis stream holds more sound than it declares (" +
                                  std::to_string(frames) + " frames)");
        }
        for (size_t i = 0; i < n; ++i) {
            for (size_t c = 0; c < channels; ++c) {
                const float v = pcm[c][i];
                // A damaged packet can decode to infinities or NaN, which would reach the
                // mixer and the lip-sync's level as they are.
                if (!std::isfinite(v)) {
                    Undecodable(path, "the Ogg Vorbis stream holds a sample that is not a number");
                }
                clip->samples.push_back(v);
            }
        }
    }
    if (const size_t decoded = clip->samples.size() / channels; decoded != frames) {
        Undecodable(path, "its Ogg Vorbis stream is cut short: it declares " +
                              std::to_string(frames) + " frames and holds " +
                              std::to_string(decoded));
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
