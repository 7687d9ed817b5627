#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>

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

TEST(AudioDecoder, DecodesTheShippedOggNarration) {
    const auto clip = DecodeAudioFile(std::string(WF_SOURCE_DIR) + "/content/Narration/ROM_en.ogg");
    EXPECT_EQ(clip->channels, 1);
    EXPECT_EQ(clip->sampleRate, 16000);
    EXPECT_NEAR(clip->Length(), 16.0, 0.05);  // its sentences last 5, 6 and 5 seconds
    float peak = 0.0f;
    for (float s : clip->samples) {
        peak = std::max(peak, std::abs(s));
    }
    EXPECT_GT(peak, 0.1f);
}

TEST(AudioDecoder, MissingAndBrokenFilesFailNamingTheFile) {
    test::TempDir dir;
    Write(dir.File("noise.ogg"), "this is not a sound file");
    // Streams found by the fuzzer whose set-up breaks off: after a comment the decoder
    // cannot make room for (it used to free pointers it never set), with more comments
    // than it can list (it used to walk the missing list), and after a sparse codebook (it
    // used to leak its lengths, which the test's leak checker would see), with a codebook
    // whose lookup size is infinite (it used to convert that to int, which the test's
    // undefined-behaviour checker would see), and one whose damaged packet decodes to
    // samples that are not numbers; and a float WAV with a sample that is not a number.
    const std::string found = std::string(WF_SOURCE_DIR) + "/fuzz/corpus/audio/regress-vorbis-";
    for (const std::string& path :
         {dir.File("missing.wav"), dir.File("noise.ogg"), found + "comment-free.ogg",
          found + "comment-count.ogg", found + "setup-leak.ogg",
          found + "codebook-lookup-overflow.ogg", found + "sample-not-finite.ogg",
          std::string(WF_SOURCE_DIR) + "/fuzz/corpus/audio/regress-wav-float-not-finite.wav"}) {
        try {
            DecodeAudioFile(path);
            ADD_FAILURE() << path;
        } catch (const PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace wf
