// Hostile inputs, each as it was found to break the app, now expecting its clear error
// and an app that goes on. `before` records what each did before it was mended.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "desktop/Cli.h"
#include "platform/Json.h"
#include "tests/desktop/CliOutcome.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

namespace fs = std::filesystem;

// Frames a sentence with its checksum, the exclusive or of the characters between "$" and "*", as
// two hexadecimal digits. "AB" gives 0x41 ^ 0x42 = 0x03 and so "$AB*03". With a right checksum, a
// bad time is the only thing left to object to in a line.
std::string Nmea(const std::string& body) {
    unsigned sum = 0;
    for (const char c : body) {
        // The cast matters where char is signed: a byte above 0x7F would otherwise be
        // sign-extended and set the high bits of the sum.
        sum ^= static_cast<unsigned char>(c);
    }
    return fmt::format("${}*{:02X}\n", body, sum);
}

// The CRC-32 that PNG chunks carry, worked out bit by bit without a table, which is fast enough
// for the tiny pictures here.
uint32_t Crc32(const std::string& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) {
            // The bracket is all ones when the lowest bit is set and zero when it is not, so the
            // polynomial is mixed in only when a 1 is shifted out.
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    // The register starts as all ones and is inverted at the end, so empty input gives 0.
    return ~crc;
}

// PNG stores its numbers with the highest byte first: 18448 is 0x4810 and becomes the bytes 00 00
// 48 10.
std::string BigEndian(uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// The length counts the data alone, while the checksum covers type and data. An empty IEND is
// therefore 12 bytes: four of zero length, four of type and four of checksum.
std::string PngChunk(const std::string& type, const std::string& data) {
    return BigEndian(static_cast<uint32_t>(data.size())) + type + data +
           BigEndian(Crc32(type + data));
}

// A PNG that declares a size and holds the given IDAT data.
std::string Png(uint32_t width, uint32_t height, const std::string& idat) {
    // The explicit lengths are needed where the bytes include zeros: without the 5, the string
    // would end after two bytes and the header would fall short of its 13, made of two four-byte
    // sizes and these five.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           PngChunk("IHDR",
                    BigEndian(width) + BigEndian(height) + std::string("\x08\x02\x00\x00\x00", 5)) +
           PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

// A complete entry with its text in five languages, so that the thumbnail belonging to the id is
// what the check has to report on.
std::string Story(const std::string& id) {
    return R"({"StoryId":")" + id + R"(","Latitude":"38.7","Longitude":"-9.1","City":"Lisbon",
        "StoryName":{"en":"a","pt":"a","es":"a","fr":"a","it":"a"},
        "CharacterName":{"en":"b","pt":"b","es":"b","fr":"b","it":"b"},
        "Description":{"en":"c","pt":"c","es":"c","fr":"c","it":"c"}})";
}

// Nested(3) is "[[[]]]". The brackets always balance, so the text is well-formed JSON and a reader
// can object only to its depth.
std::string Nested(int levels) {
    return std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']');
}

// One input with the files and arguments that bring it about and the outcome it must have. "{T}"
// is filled in within file contents, arguments and expected texts, but not in file names, which
// are relative to the folder already, nor in the absent texts.
struct Case {
    std::string input;                                       // the hostile input
    // Used only in the trace of a failing check; no check depends on it.
    std::string before;                                      // what it did before
    std::vector<std::pair<std::string, std::string>> files;  // under the test's folder
    std::vector<std::string> args;                           // "{T}" is the test's folder
    // The exit status: 0 when the app carries on despite the input, 1 when check finds something
    // wrong in a file, 2 when the arguments, the script or a folder are refused.
    int status;
    // Each is looked for as a substring, in no particular order, so a message may have more text
    // around it.
    std::vector<std::string> expected;  // each in the standard output or error
    // Texts that must not turn up anywhere in the output. The default lets a case end after its
    // expected texts.
    std::vector<std::string> absent = {};
    // Looks at the folder after the run, for results that the output does not show, such as a file
    // that must still be there.
    std::function<void(const std::string& folder)> after = {};
};

// A run of `script` on a phone kept in {T}/dev.
std::vector<std::string> Run(const char* json = nullptr) {
    // The phone's folder matches the "dev/..." names in the cases' files, which is how a planted
    // settings or preference file reaches the app.
    std::vector<std::string> args = {"run", "{T}/s.wfs", "--device", "{T}/dev"};
    // The pointer serves as a switch: any value but null adds the flag, and the text it points to
    // is not read.
    if (json != nullptr) {
        args.push_back("--json");
    }
    return args;
}

// What the script command `scene` prints once the start scene is up; finding it shows that the app
// got past the bad input.
const std::string kStartsAgain = ">> scene current = \"Start\"";
// Text, not a number, because it is appended to the names of the temporaries.
const std::string kGone = "2147483646";  // no process has this id

// A function and not a constant table, since many of the inputs are computed. A new case needs
// only an entry here; the test below runs whatever is returned.
std::vector<Case> Cases() {
    // Valid keys follow the nested value on purpose: the language panel expected in this case
    // shows that the language choice after the nesting was not taken from the file either.
    const std::string deepSettings =
        "{\"a\":" + Nested(30000) + ",\"Language\":\"fr\",\"SelectedLanguage\":1}";
    // Some numbers, worked out: 100,000,000 s at 30 fps is 3,000,000,000 frames, far over the
    // limit of 8,640,000, which is 80 hours. In "c.json:1:28", column 28, counted from 1, is where
    // 1e400 begins. The huge picture declares 4096 x 18448 = 75,563,008 pixels but holds one byte
    // of data, so it must be refused by its declared size. The padded settings file passes 65,536
    // bytes through its 100,000 spaces alone.
    return {
        {"settings file nested 30,000 levels deep, then another key",
         "stack overflow in the JSON reader (the debug build fell at about 5,000 levels)",
         {{"dev/cache/cachedinfo.json", deepSettings},
          {"s.wfs", "start\nshown Canvas/LanguagePanel\nscene\n"}},
         Run(),
         0,
         {"nested deeper than 64 levels", "moved to \"{T}/dev/cache/cachedinfo.json.broken\"",
          ">> shown Canvas/LanguagePanel = yes", kStartsAgain}},
        {"settings file with \"SelectedLanguage\":1e400",
         "out_of_range got past the broken-file handling: the file stayed, no language panel, "
         "stories warned: no text for the language \"\"",
         {{"dev/cache/cachedinfo.json",
           R"({"WatchedTutorial":1,"Language":"fr","SelectedLanguage":1e400})"},
          {"s.wfs", "start\nshown Canvas/LanguagePanel\nscene\n"}},
         Run(),
         0,
         {"holds a number out of range", "cachedinfo.json.broken",
          ">> shown Canvas/LanguagePanel = yes", kStartsAgain},
         {"no text for the language \"\""}},
        {"a valid settings file far larger than any real one (100 KB)",
         "read and parsed again every frame (at 100 MB, 10 frames took 493 s and 1.9 GB)",
         {{"dev/cache/cachedinfo.json",
           R"({"WatchedTutorial":1,"Language":"fr","SelectedLanguage":1,"pad":")" +
               std::string(100000, ' ') + "\"}"},
          {"s.wfs", "start\nframes 10\nshown Canvas/LanguagePanel\n"}},
         Run(),
         0,
         {"more than the 65536 a settings file may have", ">> shown Canvas/LanguagePanel = yes"}},
        {"preference file with a number 1e400",
         "ended the program at start (status 134)",
         {{"dev/preferences.json", R"({"Language":"fr","GalleryCounter.Wayfable":1e400})"},
          {"s.wfs", "start\nscene\n"}},
         Run(),
         0,
         {"holds a number out of range", "moved to \"{T}/dev/preferences.json.broken\"",
          kStartsAgain}},
        {"preference file nested 100,000 levels deep",
         "stack overflow at start",
         {{"dev/preferences.json", "{\"a\":" + Nested(100000) + ",\"b\":\"x\"}"},
          {"s.wfs", "start\nscene\n"}},
         Run(),
         0,
         {"nested deeper than 64 levels", kStartsAgain}},
        {"a second broken preference file",
         "overwrote the first .broken copy; its error never reached the transcript",
         {{"dev/preferences.json.broken", "the first"},
          {"dev/preferences.json", "{oops"},
          {"s.wfs", "start\nscene\n"}},
         Run(),
         0,
         {"moved to \"{T}/dev/preferences.json.broken.2\"", kStartsAgain},
         {},
         [](const std::string& t) {
             // The second broken file went to ".broken.2", so the earlier copy must still hold its
             // own text.
             std::ifstream first(t + "/dev/preferences.json.broken");
             std::string text;
             // Leaves the text empty if the file is gone, so the comparison fails in that case as
             // well.
             std::getline(first, text);
             EXPECT_EQ(text, "the first");
         }},
        {"file NAME of a Latin-1 cache file",
         "stopped even a text run (type_error 316)",
         {{"s.wfs", "write-file latin.txt \"caf\xE9\"\nfile latin.txt\nstart\nscene\n"}},
         Run(),
         0,
         {">> file latin.txt = \"caf\xEF\xBF\xBD\" (1 byte that is not UTF-8 is shown as U+FFFD)",
          kStartsAgain}},
        {"run --json with a log line holding a Latin-1 byte",
         "stopped the run with a JSON-library message",
         {{"d\xE9v/cache/cachedinfo.json", "{"}, {"s.wfs", "start\nscene\n"}},
         {"run", "{T}/s.wfs", "--json", "--device", "{T}/d\xE9v"},
         0,
         {"d\xEF\xBF\xBDv/cache/cachedinfo.json", "\"replaced\":\"", "\"value\":\"Start\""},
         {"d\xE9v"}},
        {"check --json of a file whose name and text are Latin-1",
         "type_error 316, status 134",
         {{"caf\xE9.json", "{\"subtitles\":[{\"time\":1,\"text\":{\"en\":\"caf\xE9\"}}]}"}},
         {"check", "--json", "{T}/caf\xE9.json"},
         1,
         {"caf\xEF\xBF\xBD.json", "\"replaced\":\"", "text that is not UTF-8"},
         {"caf\xE9"}},
        {"check of a catalogue with a number 1e400",
         "status 134",
         {{"c.json", R"([{"StoryId":"A","Latitude":1e400}])"}},
         {"check", "{T}/c.json"},
         1,
         {"{T}/c.json:1:28: holds a number out of range"}},
        {"check of a catalogue nested 100,000 levels deep",
         "stack overflow",
         {{"c.json", "[" + Nested(100000) + "]"}},
         {"check", "{T}/c.json"},
         1,
         {"nested deeper than 64 levels"}},
        {"thumbnails: a 9-byte JPEG, a PNG with an empty IDAT, a PNG declaring 4096x18448",
         "an out-of-bounds write (stb_image.h:1990), a null pointer (stb_image.h:1663), 10 s and "
         "700 MB to list the stories; check only looked for the files",
         {{"content/Thumbnail/JPG9.png", std::string("\xFF\xD8\xFF\xE0\x00\x10JFI", 9)},
          {"content/Thumbnail/EMPTY.png", Png(2, 2, "")},
          {"content/Thumbnail/HUGE.png", Png(4096, 18448, "x")},
          {"c.json", "[" + Story("JPG9") + "," + Story("EMPTY") + "," + Story("HUGE") + "]"}},
         {"check", "--content", "{T}/content", "{T}/c.json"},
         1,
         {"JPG9: has a thumbnail that cannot be shown: Picture \"Thumbnail/JPG9\" is not a PNG",
          "EMPTY: has a thumbnail that cannot be shown: Picture \"Thumbnail/EMPTY\" could not be "
          "decoded",
          "HUGE: has a thumbnail that cannot be shown: Picture \"Thumbnail/HUGE\" declares "
          "4096x18448 pixels"}},
        {"NMEA times 120000.5e300 and 120000.9e9",
         "a signed overflow in the time conversion (UBSan); a fix 285 years later",
         {{"walk.nmea",
           Nmea("GPRMC,093000.00,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A") +
               Nmea("GPRMC,120000.5e300,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A") +
               Nmea("GPRMC,120000.9e9,A,3842.4500,N,00908.1840,W,2.7,45.0,010526,,,A")},
          {"s.wfs", "location track {T}/walk.nmea\nstart\nscene\n"}},
         Run(),
         0,
         {"walk.nmea:2: line skipped: GPRMC time \"120000.5e300\" is not hhmmss",
          "walk.nmea:3: line skipped: GPRMC time \"120000.9e9\" is not hhmmss", kStartsAgain}},
        {"location at 1e39 0",
         "every distance \"-nan km\", every story in reach",
         {{"s.wfs", "start\nlocation at 1e39 0\n"}},
         Run(),
         2,
         {"s.wfs:2: the latitude must be from -90 to 90, not 1e39"}},
        {"frames abc on a script's last line",
         "the lines before it ran and printed their transcript, then status 2",
         {{"s.wfs", "start\nscene\nframes abc\n"}},
         Run(),
         2,
         {"s.wfs:3: the frame count must be a whole number, not \"abc\""},
         {kStartsAgain}},
        {"location at 91 0",
         "accepted",
         {{"s.wfs", "location at 91 0\n"}},
         Run(),
         2,
         {"s.wfs:1: the latitude must be from -90 to 90, not 91"}},
        {"seconds 100000000",
         "wrapped the frame count and ran nothing, status 0",
         {{"s.wfs", "seconds 100000000\n"}},
         Run(),
         2,
         {"s.wfs:1: 100000000 s at 30 fps would be more than 8640000 frames"}},
        {"fps 1e-300",
         "game time became infinite",
         {{"s.wfs", "fps 1e-300\n"}},
         Run(),
         2,
         {"s.wfs:1: the frame rate must be from 1 to 1000"}},
        {"clock 2020-06-21T-1:-1:-1Z",
         "accepted",
         {{"s.wfs", "clock 2020-06-21T-1:-1:-1Z\n"}},
         Run(),
         2,
         {"is not a date and time"}},
        {"clock 2021-+3-05T10:00:00Z",
         "accepted",
         {{"s.wfs", "clock 2021-+3-05T10:00:00Z\n"}},
         Run(),
         2,
         {"is not a date and time"}},
        {"sun --time \"2021- 3-05T10:00:00Z\"",
         "accepted",
         {},
         {"sun", "--time", "2021- 3-05T10:00:00Z", "--lat", "0", "--lon", "0"},
         2,
         {"time"}},
        {"sun --time 2020-06-21T06:00:00-00:-1",
         "accepted",
         {},
         {"sun", "--time", "2020-06-21T06:00:00-00:-1", "--lat", "0", "--lon", "0"},
         2,
         {"time"}},
        {"location delay 19 at 30 fps",
         "the clock fell behind game time and the location service timed out",
         {{"s.wfs",
           "location at 38.7075 -9.1364\nlocation delay 19\nstart\nseconds 21\n"
           "cards Canvas/Stories/List\n"}},
         Run(),
         0,
         {"\"distance\":\"0.00 km\""},
         {"Timed Out"}},
        {"a folder given as the script",
         "read as empty, status 0",
         {{"folder/x", ""}},
         {"run", "{T}/folder"},
         2,
         {"\"{T}/folder\" is a folder, not a file"}},
        {"an AR recording line nested 100,000 levels deep",
         "stack overflow",
         {{"deep.jsonl", "{\"time\":0}\n{\"time\":1,\"x\":" + Nested(100000) + "}\n"},
          {"s.wfs", "ar {T}/deep.jsonl\nstart\nscene\n"}},
         Run(),
         0,
         {"{T}/deep.jsonl line 2: not JSON: JSON in the line is nested deeper than 64 levels",
          kStartsAgain}},
        {"a folder given as the AR recording",
         "read as empty",
         {{"folder/x", ""}, {"s.wfs", "ar {T}/folder\nstart\nscene\n"}},
         Run(),
         0,
         {"Cannot read the AR recording {T}/folder: \"{T}/folder\" is a folder, not a file",
          kStartsAgain}},
        {"a folder given to check",
         "read as \"end of input\"",
         {{"folder/x", ""}},
         {"check", "{T}/folder"},
         1,
         {"{T}/folder: is a folder, not a file"}},
        {"--device below a plain file",
         "an uncaught filesystem_error (status 134)",
         {{"plain", "x"}, {"s.wfs", "start\n"}},
         {"run", "{T}/s.wfs", "--device", "{T}/plain/dev"},
         2,
         {"cannot use \"{T}/plain/dev\" as the phone's folder"}},
        {"preview --device below a plain file",
         "an uncaught filesystem_error (status 134)",
         {{"plain", "x"}},
         {"preview", "--device", "{T}/plain/dev"},
         2,
         {"cannot use \"{T}/plain/dev\" as the phone's folder"}},
        {"demo --out below a plain file",
         "an uncaught filesystem_error (status 134)",
         {{"plain", "x"}},
         {"demo", "--out", "{T}/plain/out"},
         2,
         {"wayfable demo: "}},
        {"demo --out k with k/phone/mine.txt",
         "removed k/phone whole, mine.txt with it",
         {{"k/phone/mine.txt", "mine"}},
         {"demo", "--out", "{T}/k"},
         2,
         {"\"{T}/k/phone\" holds files the demo did not make"},
         {},
         [](const std::string& t) { EXPECT_TRUE(fs::exists(t + "/k/phone/mine.txt")); }},
        {"temporaries left by writers killed with SIGKILL",
         "never cleaned up; the gallery command listed the album's temporary as a picture",
         {{"dev/cache/.cachedinfo.json.tmp" + kGone, "{"},
          {"dev/cache/cachedinfo.json.tmp" + kGone, "{"},
          {"dev/.preferences.json.tmp" + kGone, "{"},
          {"dev/pictures/DCIM/Way Fable/Wayfable_326_05-03-21.png.tmp" + kGone, "x"},
          {"dev/pictures/DCIM/Way Fable/.Wayfable_327_05-03-21.png.tmp" + kGone, "x"},
          {"s.wfs", "start\ngallery\n"}},
         Run(),
         0,
         {">> gallery DCIM/Way Fable = []"},
         {},
         [](const std::string& t) {
             // A directory_iterator does not go into subfolders, so each folder that held a
             // temporary is listed by name.
             for (const char* folder : {"/dev/cache", "/dev", "/dev/pictures/DCIM/Way Fable"}) {
                 for (const auto& entry : fs::directory_iterator(t + folder)) {
                     // Searched for within the name, not compared as an extension, because the
                     // process id follows ".tmp" directly and some of the names also start with a
                     // dot.
                     EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
                         << entry.path();
                 }
             }
         }},
    };
}

// Runs every case through the same steps: write the files, run the command, check status and
// output, then the folder. The checks are non-fatal, so a case that fails does not keep the later
// ones from running.
TEST(HostileInput, EachIsAClearErrorAndTheAppGoesOn) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.input + " (before: " + c.before + ")");
        // A new folder for each case, removed at the end of its turn, so no phone state carries
        // over to the next.
        test::TempDir temp;
        const std::string t = temp.Path();
        for (const auto& [name, bytes] : c.files) {
            const fs::path path = fs::path(t) / name;
            // Does nothing when the parent is the case's folder itself, which exists already.
            fs::create_directories(path.parent_path());
            // Binary mode keeps the bytes exactly as given. The stream is a temporary that closes
            // at the end of the statement, so the file is complete before the command reads it.
            // Scripts name other files by full path, hence the replacement in the contents.
            std::ofstream(path, std::ios::binary) << Replace(bytes, "{T}", t);
        }
        std::vector<std::string> args;
        for (const auto& a : c.args) {
            args.push_back(Replace(a, "{T}", t));
        }
        const CliOutcome outcome = Wayfable(args);
        // Joined because a case does not say which of the two streams its message comes on.
        const std::string all = outcome.out + outcome.err;
        // Cut to 4000 characters so that a failure stays readable even when the output repeats a
        // very long input.
        EXPECT_EQ(outcome.status, c.status) << all.substr(0, 4000);
        for (const auto& expected : c.expected) {
            // Messages quote full paths, which are known only now that the folder exists.
            EXPECT_NE(all.find(Replace(expected, "{T}", t)), std::string::npos)
                << Replace(expected, "{T}", t) << "\n"
                << all.substr(0, 4000);
        }
        // Compared as written: "caf\xE9" finds the raw byte, while the replacement character
        // expected in its place does not match.
        for (const auto& absent : c.absent) {
            EXPECT_EQ(all.find(absent), std::string::npos) << absent;
        }
        // Goes by the arguments, so it covers `run` and `check` alike without a field in the case.
        if (std::find(args.begin(), args.end(), "--json") != args.end()) {
            std::istringstream lines(outcome.out);
            // Every line must be a JSON document by itself, not merely the output as a whole.
            // Standard error is left out of this.
            for (std::string line; std::getline(lines, line);) {
                EXPECT_TRUE(Json::accept(line)) << line;
            }
        }
        // An empty function counts as false, and calling one would throw. This comes while the
        // temporary folder still exists.
        if (c.after) {
            c.after(t);
        }
    }
}

}  // namespace
}  // namespace wf::host
