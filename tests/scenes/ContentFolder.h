/*
 * Writes the files of a content folder below a root path: generated WAV clips, a PNG picture and
 * JSON texts. File output goes through Write, which makes the folders first, while Character and
 * Story only return text for the caller to write. WriteCharacterFiles fills the very paths that
 * Character names for the same id, so the two have to change together.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>

#include "backends/AtomicFile.h"
#include "backends/DesktopGallery.h"

namespace wf::test {

// A content folder made by a test, file by file, as an author would make one.
class ContentFolder {
  public:
    explicit ContentFolder(std::string root) : root_(std::move(root)) {}

    const std::string& Root() const { return root_; }
    std::string Path(const std::string& file) const { return root_ + "/" + file; }

    void Write(const std::string& file, const std::string& text) const {
        // The folder has to exist before the file is written. One that is already there is no
        // error, so several files can share it.
        std::filesystem::create_directories(std::filesystem::path(Path(file)).parent_path());
        WriteFileAtomically(Path(file), text);
    }
    // A mono 16-bit WAV clip of a tone, `seconds` long.
    void WriteClip(const std::string& file, double seconds) const {
        constexpr int kRate = 8000;
        // The cast drops a fraction of a frame: 0.5 seconds gives 4000 frames. The length must not
        // be negative, as the result is unsigned.
        const auto frames = static_cast<uint32_t>(seconds * kRate);
        std::string bytes;
        // WAV numbers are stored low byte first, so the bytes are shifted out one by one whatever
        // the machine's own order. 8000, or 0x1F40, becomes 40 1F 00 00.
        auto put32 = [&](uint32_t v) {
            for (int i = 0; i < 4; ++i) {
                bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
            }
        };
        auto put16 = [&](uint16_t v) {
            bytes.push_back(static_cast<char>(v & 0xFF));
            bytes.push_back(static_cast<char>(v >> 8));
        };
        bytes += "RIFF";
        // This size counts what follows it: 36 more header bytes and two bytes a frame. For 4000
        // frames it is 8036, in a file of 8044 bytes.
        put32(36 + frames * 2);
        bytes += "WAVEfmt ";
        put32(16);
        put16(1);  // PCM
        put16(1);  // mono
        put32(kRate);
        // Bytes a second, 16000 here. The two values after it are the bytes a frame and the bits a
        // sample, and all three must agree with the 16-bit mono samples below.
        put32(kRate * 2);
        put16(2);
        put16(16);
        bytes += "data";
        put32(frames * 2);
        for (uint32_t i = 0; i < frames; ++i) {
            // The peak of 8000 fits in 16 bits. The value goes through int16_t first because
            // converting a negative double straight to an unsigned type is undefined.
            put16(static_cast<uint16_t>(static_cast<int16_t>(8000.0 * std::sin(i * 0.2))));
        }
        Write(file, bytes);
    }
    // A small thumbnail picture.
    void WritePicture(const std::string& file) const {
        Picture picture;
        picture.width = 4;
        picture.height = 4;
        picture.format = PixelFormat::RGB24;
        // 4 by 4 pixels of three bytes make 48, so the size must follow any change of width,
        // height or format.
        picture.bytes.assign(48, 160);
        Write(file, DesktopGallery::EncodePng(picture));
    }
    // A character file with every member, naming its clips and sentence file in the usual
    // folders.
    static std::string Character(const std::string& id, const std::string& name) {
        // The id and name are put in without escaping, so they must hold no quote or backslash.
        return R"({"id":")" + id + R"(","name":{"en":")" + name + R"(","pt":")" + name +
               R"(","es":")" + name + R"(","fr":")" + name + R"(","it":")" + name +
               R"("},"figure":{"body":"#3366CC","head":"#F0D0B0","height":0.8},"narration":{)" +
               R"("en":"Narration/)" + id + R"(_en.wav","pt":"Narration/)" + id +
               R"(_pt.wav","es":"Narration/)" + id + R"(_es.wav","fr":"Narration/)" + id +
               R"(_fr.wav"},"sentences":"SubsLib/)" + id + R"(.json"})";
    }
    // A story of the catalogue at a place.
    static std::string Story(const std::string& id, const std::string& name,
                             const std::string& character, const std::string& lat,
                             const std::string& lon) {
        auto map = [](const std::string& text) {
            return R"({"en":")" + text + R"(","pt":")" + text + R"(","es":")" + text +
                   R"(","fr":")" + text + R"(","it":")" + text + R"("})";
        };
        return R"({"StoryId":")" + id + R"(","Latitude":")" + lat + R"(","Longitude":")" + lon +
               R"(","City":"Lisbon","StoryName":)" + map(name) + R"(,"CharacterName":)" +
               map(character) + R"(,"Description":)" + map("About " + name) + "}";
    }
    // A character's clips (four languages) and sentence file, one sentence a language.
    void WriteCharacterFiles(const std::string& id, const std::string& sentence,
                             double seconds) const {
        for (const char* code : {"en", "pt", "es", "fr"}) {
            WriteClip("Narration/" + id + "_" + code + ".wav", seconds);
        }
        std::string sentences = "{";
        for (const char* language : {"English", "Portuguese", "French", "Spanish", "Italian"}) {
            // The text starts as a lone brace, so a size above 1 means a language is already in
            // and needs a comma after it. The time is cut to whole seconds: 1.5 is written as 1,
            // though the clip keeps its full length.
            sentences += std::string(sentences.size() > 1 ? "," : "") + "\"" + language +
                         R"(":{"sentence":[")" + sentence + R"("],"time":[)" +
                         std::to_string(static_cast<int>(seconds)) + "]}";
        }
        Write("SubsLib/" + id + ".json", sentences + "}");
    }

  private:
    std::string root_;
};

}  // namespace wf::test
