#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/AudioDecoder.h"
#include "platform/PlatformError.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

void Put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, static_cast<uint16_t>(v & 0xffff));
    Put16(out, static_cast<uint16_t>(v >> 16));
}

// A 16-bit PCM WAV file of interleaved samples.
std::string Wav(int rate, int channels, const std::vector<int16_t>& samples) {
    std::string data;
    for (int16_t s : samples) {
        Put16(data, static_cast<uint16_t>(s));
    }
    std::string out = "RIFF";
    Put32(out, static_cast<uint32_t>(36 + data.size()));
    out += "WAVEfmt ";
    Put32(out, 16);
    Put16(out, 1);
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(rate));
    Put32(out, static_cast<uint32_t>(rate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out += "data";
    Put32(out, static_cast<uint32_t>(data.size()));
    return out + data;
}

void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where each whole Ogg page of the bytes begins, and where the last one ends.
std::vector<size_t> PageStarts(const std::string& bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::vector<size_t> starts;
    size_t at = 0;
    while (at + 27 <= bytes.size() && bytes.compare(at, 4, "OggS") == 0) {
        starts.push_back(at);
        size_t end = at + 27 + data[at + 26];
        for (size_t k = at + 27; k < at + 27 + data[at + 26]; ++k) {
            end += data[k];
        }
        at = end;
    }
    starts.push_back(at);
    return starts;
}

// The bytes with every page's checksum set right again, after an edit.
std::string Resealed(std::string bytes) {
    auto* data = reinterpret_cast<unsigned char*>(bytes.data());
    const std::vector<size_t> starts = PageStarts(bytes);
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        const size_t header = 27 + size_t{data[starts[i] + 26]};
        ogg_page page{data + starts[i], static_cast<long>(header), data + starts[i] + header,
                      static_cast<long>(starts[i + 1] - starts[i] - header)};
        ogg_page_checksum_set(&page);
    }
    return bytes;
}

// The bytes with the granule position (the stream's length so far) of the page at `start`.
std::string WithGranule(std::string bytes, size_t start, int64_t granule) {
    for (int k = 0; k < 8; ++k) {
        bytes[start + 6 + static_cast<size_t>(k)] =
            static_cast<char>(static_cast<uint64_t>(granule) >> (8 * k) & 0xff);
    }
    return Resealed(bytes);
}

TEST(AudioDecoder, DecodesWavIntoInterleavedFloats) {
    test::TempDir dir;
    Write(dir.File("tone.wav"), Wav(8000, 2, {16384, -16384, 0, 32767}));
    const auto clip = DecodeAudioFile(dir.File("tone.wav"));
    EXPECT_EQ(clip->name, "tone");
    EXPECT_EQ(clip->sampleRate, 8000);
    EXPECT_EQ(clip->channels, 2);
    ASSERT_EQ(clip->samples.size(), 4u);
    EXPECT_NEAR(clip->samples[0], 0.5f, 1e-4f);
    EXPECT_NEAR(clip->samples[1], -0.5f, 1e-4f);
    EXPECT_NEAR(clip->Length(), 2.0 / 8000, 1e-9);
}

// Every shipped clip decodes to its whole length: the subtitles of a story are timed
// against it.
TEST(AudioDecoder, DecodesTheShippedOggNarrationToItsWholeLength) {
    const struct {
        const char* story;
        size_t frames;
    } stories[] = {{"EVR", 336000}, {"LIS", 288000}, {"MAD", 336000},
                   {"PAR", 288000}, {"POR", 336000}, {"ROM", 256000}};
    for (const auto& story : stories) {
        for (const char* language : {"en", "es", "fr", "pt"}) {
            const std::string path = std::string(WF_SOURCE_DIR) + "/content/Narration/" +
                                     story.story + "_" + language + ".ogg";
            const auto clip = DecodeAudioFile(path);
            EXPECT_EQ(clip->channels, 1) << path;
            EXPECT_EQ(clip->sampleRate, 16000) << path;
            EXPECT_EQ(clip->FrameCount(), story.frames) << path;
        }
    }
    const auto clip = DecodeAudioFile(std::string(WF_SOURCE_DIR) + "/content/Narration/ROM_en.ogg");
    EXPECT_EQ(clip->name, "ROM_en");
    float peak = 0.0f;
    for (float s : clip->samples) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.1f);
}

// Streams cut short, damaged or lying about their length are refused, each with what is
// wrong with it and the file's name.
TEST(AudioDecoder, RefusesBrokenOggStreamsSayingWhy) {
    const std::string ogg = Read(std::string(WF_SOURCE_DIR) + "/content/Narration/ROM_en.ogg");
    const std::vector<size_t> pages = PageStarts(ogg);
    ASSERT_EQ(pages.back(), ogg.size());
    ASSERT_GE(pages.size(), 5u);
    const size_t last = pages[pages.size() - 2];
    std::string damaged = ogg;
    damaged[pages[3] + 100] = static_cast<char>(damaged[pages[3] + 100] ^ 0x10);
    std::string notVorbis = ogg;
    notVorbis.replace(pages[0] + 29, 6, "VORBIS");  // the identification header's signature
    std::string badSetup = ogg;
    const size_t setup = ogg.find("\x05vorbis", pages[1]);
    ASSERT_NE(setup, std::string::npos);
    badSetup.replace(setup + 7, 3, "XYZ");  // the first codebook's sync pattern
    std::string otherSerial = ogg;
    otherSerial[pages[3] + 14] = static_cast<char>(otherSerial[pages[3] + 14] ^ 1);
    std::string eos = ogg.substr(0, pages[3]);
    eos[pages[2] + 5] = static_cast<char>(eos[pages[2] + 5] | 4);  // ends the stream early
    const struct {
        std::string name;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"inside-page.ogg", ogg.substr(0, ogg.size() - 100),
         "cannot be decoded: it is cut short inside its Ogg page at byte " + std::to_string(last)},
        {"header-only.ogg", ogg.substr(0, 64),
         "cannot be decoded: it is cut short inside its Ogg page at byte 58"},
        {"page-boundary.ogg", ogg.substr(0, last),
         "cannot be decoded: it is cut short: its last Ogg page does not end the stream"},
        {"damaged.ogg", damaged,
         "cannot be decoded: its Ogg page at byte " + std::to_string(pages[3]) + " is damaged"},
        {"not-vorbis.ogg", Resealed(notVorbis),
         "cannot be decoded: its Ogg stream holds no Vorbis sound"},
        {"bad-setup.ogg", Resealed(badSetup),
         "cannot be decoded: its Ogg Vorbis headers are broken"},
        // The last page's position says more than the packets hold.
        {"longer.ogg", WithGranule(ogg, last, 256000 + 4000),
         "cannot be decoded: its Ogg Vorbis stream is cut short: it declares 260000 frames and "
         "holds 256000"},
        // Its end marked on an earlier page; another clip after it.
        {"early-end.ogg", Resealed(eos) + ogg.substr(pages[3]),
         "cannot be decoded: it goes on after the end of its Ogg stream, at byte " +
             std::to_string(pages[3])},
        {"chained.ogg", ogg + Read(std::string(WF_SOURCE_DIR) + "/content/Narration/LIS_en.ogg"),
         "cannot be decoded: it goes on after the end of its Ogg stream, at byte " +
             std::to_string(ogg.size())},
        {"multiplexed.ogg", Resealed(otherSerial),
         "cannot be decoded: it holds more than one Ogg stream"},
        // A tiny file cannot declare hours of sound.
        {"hours.ogg", WithGranule(ogg, last, int64_t{16000} * 3600), "is longer than ten minutes"},
        {"endless.ogg", WithGranule(ogg, last, INT64_MAX), "is longer than ten minutes"},
    };
    test::TempDir dir;
    for (const auto& c : cases) {
        const std::string path = dir.File(c.name);
        Write(path, c.bytes);
        try {
            DecodeAudioFile(path);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const PlatformError& e) {
            EXPECT_EQ(std::string(e.what()), "The audio file \"" + path + "\" " + c.why);
        }
    }
}

TEST(AudioDecoder, MissingAndBrokenFilesFailNamingTheFile) {
    test::TempDir dir;
    Write(dir.File("noise.ogg"), "this is not a sound file");
    // Streams found by the fuzzer that broke an earlier decoder: a comment it could not
    // make room for, more comments than it could list, a set-up that broke off after a
    // sparse codebook, a codebook whose lookup size is infinite, a damaged packet that
    // decoded to samples that are not numbers, a codebook of a 31-bit codeword (a signed
    // overflow in its search); and a float WAV with a sample that is not a number. The
    // test's sanitizers see any fault on the way.
    const std::string found = std::string(WF_SOURCE_DIR) + "/fuzz/corpus/audio/regress-";
    for (const std::string& path :
         {dir.File("missing.wav"), dir.File("noise.ogg"), found + "vorbis-comment-free.ogg",
          found + "vorbis-comment-count.ogg", found + "vorbis-setup-leak.ogg",
          found + "vorbis-codebook-lookup-overflow.ogg", found + "vorbis-sample-not-finite.ogg",
          found + "vorbis-huge-codebook.ogg", found + "vorbis-codeword-length-overflow.ogg",
          found + "wav-float-not-finite.wav"}) {
        // As they are, and with their pages' checksums set right, which takes them past the
        // page check into the Vorbis decoder.
        for (const bool reseal : {false, true}) {
            const std::string bytes = reseal ? Resealed(Read(path)) : Read(path);
            try {
                if (reseal) {
                    DecodeAudioBytes(bytes, path);
                } else {
                    DecodeAudioFile(path);
                }
                ADD_FAILURE() << path << (reseal ? " resealed" : "") << " decoded";
            } catch (const PlatformError& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
        }
    }
}

}  // namespace
}  // namespace wf
