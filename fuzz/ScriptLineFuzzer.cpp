// Run scripts as `wayfable run --json` runs them. Every input is split and every line
// prepared, words and values checked, as `run` does before its first line runs: that is
// where a script's text is read, and it takes microseconds. The prepared script then runs
// on a fresh simulated phone (milliseconds: the engine, the app's scenes and the content)
// for one input in kRunEvery, chosen by a hash of its bytes so that a saved input runs again
// the same way, and for every seed of the harness's corpus, the regressions among them.
// A script is refused or stops with a ScriptError naming its line; nothing else may escape,
// and no JSON library message may reach the user. Lines that would leave the phone's
// folders (gpsd, tracks and recordings by path), draw (screenshots), wait on the wall
// clock (wait-fix) or run for longer than a few hundred frames are skipped, so that each
// input stays quick and a run from a fixed seed walks the same way on every machine.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "desktop/DeviceHost.h"
#include "desktop/ScriptRunner.h"

using namespace wf;
using namespace wf::host;

namespace {

namespace fs = std::filesystem;

constexpr double kMaxFrames = 300;
constexpr uint64_t kRunEvery = 16;

uint64_t Hash(std::string_view bytes) {
    uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (const char c : bytes) {
        h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return h;
}

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The hashes of the seeds in the source tree's corpus of this harness.
std::set<uint64_t> SeedHashes() {
    std::set<uint64_t> hashes;
    std::error_code ec;
    const fs::path corpus =
        fs::path(fuzz::ContentRoot()) / ".." / "fuzz" / "corpus" / "script_line";
    for (const auto& entry : fs::directory_iterator(corpus, ec)) {
        if (entry.is_regular_file(ec)) {
            hashes.insert(Hash(ReadAll(entry.path())));
        }
    }
    fuzz::Require(!hashes.empty(), "the harness found no seeds in " + corpus.string());
    return hashes;
}

uint32_t Le32(const std::string& b, size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

// The length in seconds of an Ogg Vorbis clip: the last page's granule position (its
// sample count) over the sample rate of the identification header.
double OggSeconds(const std::string& bytes, const std::string& name) {
    const size_t id = bytes.find("\x01vorbis");
    const size_t last = bytes.rfind("OggS");
    fuzz::Require(id != std::string::npos && id + 16 <= bytes.size() && last != std::string::npos &&
                      last + 14 <= bytes.size(),
                  "the harness cannot tell the length of the clip " + name);
    const uint32_t rate = Le32(bytes, id + 12);
    const uint64_t low = Le32(bytes, last + 6);
    const uint64_t high = Le32(bytes, last + 10);
    const uint64_t granule = high << 32 | low;
    fuzz::Require(rate > 0, "the harness cannot tell the length of the clip " + name);
    return static_cast<double>(granule) / rate;
}

// Silence as an 8-bit mono WAV at 1 kHz.
std::string SilentWav(double seconds) {
    const auto samples = static_cast<uint32_t>(seconds * 1000.0 + 0.5);
    std::string wav;
    const auto put32 = [&wav](uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            wav += static_cast<char>((v >> (8 * i)) & 0xFF);
        }
    };
    const auto put16 = [&wav](uint16_t v) {
        wav += static_cast<char>(v & 0xFF);
        wav += static_cast<char>(v >> 8);
    };
    wav += "RIFF";
    put32(36 + samples);
    wav += "WAVEfmt ";
    put32(16);
    put16(1);  // integer PCM
    put16(1);  // one channel
    put32(1000);
    put32(1000);  // bytes a second
    put16(1);     // bytes a frame
    put16(8);
    wav += "data";
    put32(samples);
    wav.append(samples, static_cast<char>(0x80));
    return wav;
}

// The shipped content, each narration clip replaced by silence of the same length in a
// WAV under the clip's own name (the decoder tells the kind by the first bytes): decoding
// the shipped Vorbis clips at every story start took nearly all of an input's time, and
// it reads nothing of the input. The audio harness fuzzes the decoder.
std::string QuietContent(const fuzz::ScratchFolder& folder) {
    fs::copy(fuzz::ContentRoot(), folder.Path(), fs::copy_options::recursive);
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Path(), ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".ogg") {
            const std::string name = entry.path().string();
            const std::string wav = SilentWav(OggSeconds(ReadAll(entry.path()), name));
            std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << wav;
        }
    }
    return folder.Path();
}

void RequireNamed(const ScriptError& e, const std::string& text) {
    const std::string message = e.what();
    fuzz::Require(message.rfind("fuzz.wfs:", 0) == 0,
                  "a script error does not name the script: " + message);
    // Unless the script itself holds the library's marker and the error quotes it.
    fuzz::Require(message.find("[json.exception.") == std::string::npos ||
                      text.find("[json.exception.") != std::string::npos,
                  "a JSON library message reaches the user: " + message);
}

// Whether the harness lets the line run; arguments that do not parse are left to the
// command, which refuses them itself.
bool Allowed(const std::string& name, const CommandArgs& a, const ScriptPlan& plan) {
    // Drawing is not reading input, and it is slow.
    if (name == "screenshot" || (name == "press" && a[0].find("Screenshot") != std::string::npos)) {
        return false;
    }
    if (name == "ar") {
        return a[0] == "builtin" || a[0] == "on" || a[0] == "off";
    }
    if (name == "location") {
        // wait-fix waits on the wall clock, as long as the machine takes.
        return a[0] != "gpsd" && a[0] != "track" && a[0] != "wait-fix";
    }
    try {
        if (name == "frames") {
            return ParseInt(a[0], "") <= kMaxFrames;
        }
        if (name == "seconds") {
            return ParseNumber(a[0], "") * plan.fps <= kMaxFrames;
        }
        if (name == "drag" && a.size() == 5) {
            return ParseInt(a[4], "") <= kMaxFrames;
        }
    } catch (const ScriptError&) {
    }
    return true;
}

CommandTable GuardedTable() {
    const CommandTable all = MakeCommandTable();
    CommandTable table;
    for (const auto& [name, command] : all.All()) {
        Command guarded = command;
        guarded.prepare = [name = name, prepare = command.prepare](
                              const CommandArgs& a, ScriptPlan& plan) -> ScriptAction {
            const bool allowed = Allowed(name, a, plan);
            ScriptAction action = prepare(a, plan);
            if (!allowed) {
                return [](ScriptContext&) {};
            }
            return [action = std::move(action)](ScriptContext& ctx) {
                // Scene loads read on the main thread, as on a web page without threads:
                // a worker's timing would change the coverage, and so the fuzzer's walk,
                // from run to run. Set before every line, as a restart makes a new engine.
                ctx.GetEngine().SetBackgroundThreads(false);
                action(ctx);
            };
        };
        table.Add(std::move(guarded));
    }
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fuzz::ScratchFolder scratch("script");
    static const fuzz::ScratchFolder contentFolder("script-content");
    static const std::string content = QuietContent(contentFolder);
    static const std::set<uint64_t> seeds = SeedHashes();
    static const CommandTable commands = GuardedTable();
    static std::FILE* sink = std::fopen("/dev/null", "w");
    const std::string text(fuzz::AsText(data, size));
    PreparedScript script;
    try {
        script = PrepareScript(text, "fuzz.wfs", commands, ScriptPlan());
    } catch (const ScriptError& e) {
        RequireNamed(e, text);
        return 0;
    }
    const uint64_t hash = Hash(text);
    if (hash % kRunEvery != 0 && seeds.count(hash) == 0) {
        return 0;
    }
    scratch.Empty();
    {
        // The transcript outlives the phone, whose ending may still log.
        Transcript transcript(sink, true);
        DeviceHost host(
            {scratch.File("cache"), scratch.File("prefs.json"), scratch.File("pictures")}, content);
        host.SetLogSink([&](const LogEntry& e) { transcript.LogLine(e); });
        ScriptContext context(host, transcript);
        try {
            RunPrepared(script, context);
        } catch (const ScriptError& e) {
            RequireNamed(e, text);
        }
    }
    return 0;
}
