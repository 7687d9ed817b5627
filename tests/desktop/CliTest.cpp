// The `wayfable` command line: help, version, refusals, the manual page and the
// completion that come from the same definitions.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "backends/AtomicFile.h"
#include "desktop/Cli.h"
#include "tests/desktop/CliOutcome.h"
#include "tests/support/SceneFixture.h"

extern char** environ;

namespace wf::host {
namespace {

namespace fs = std::filesystem;

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++n;
    }
    return n;
}

std::string Shown(const std::vector<std::string>& args) {
    std::string shown;
    for (const auto& a : args) {
        shown += "[" + a + "]";
    }
    return shown;
}

TEST(Cli, EveryCommandHelpsWithItsOwnOptions) {
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> shows;
    } cases[] = {
        {{"--help"}, {"Usage: wayfable", "demo", "preview", "Run-script commands", "press PATH"}},
        {{"-h"}, {"Usage: wayfable", "--version"}},
        {{"help"}, {"Usage: wayfable", "Run-script commands", "press PATH"}},
        {{"help", "sun"}, {"Usage: wayfable sun", "--heading DEG"}},
        {{"help", "--help"}, {"Usage: wayfable help [COMMAND]"}},
        {{"demo", "-h"}, {"Usage: wayfable demo", "--out DIR", "--json"}},
        {{"demo", "--help"}, {"--out DIR"}},
        {{"run", "--help"}, {"Usage: wayfable run SCRIPT", "--device DIR", "--open-links"}},
        {{"run", "script.wfs", "-h"}, {"--open-links"}},
        {{"check", "-h"}, {"Usage: wayfable check", "--content DIR", "FILE"}},
        {{"sun", "--help"}, {"--time ISO", "--lat DEG", "--lon DEG", "--heading DEG"}},
        {{"preview", "--help"},
         {"--device DIR", "--cache DIR", "--preferences FILE", "--pictures DIR", "--screen WxH",
          "--recording FILE", "--track FILE", "--gps", "--frames N", "--screenshot FILE.png"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        const CliOutcome r = Wayfable(c.args);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(Count(r.out, "Usage:"), 1u) << r.out;
        for (const auto& part : c.shows) {
            EXPECT_NE(r.out.find(part), std::string::npos) << part << "\n" << r.out;
        }
    }
    // A command's help names its own options, not another's.
    EXPECT_EQ(Wayfable({"demo", "--help"}).out.find("--device"), std::string::npos);
    EXPECT_EQ(Wayfable({"run", "--help"}).out.find("--out"), std::string::npos);
}

TEST(Cli, VersionComesFromTheProject) {
    const CliOutcome r = Wayfable({"--version"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, VersionLine() + "\n");
    EXPECT_TRUE(
        std::regex_match(VersionLine(), std::regex(R"(wayfable [0-9]+\.[0-9]+(\.[0-9]+)*)")));
}

// Each refusal is one line on standard error, in our words, with status 2 and nothing on
// standard output; none of them opens a window or runs anything.
TEST(Cli, RefusalsAreOneLineAndStatusTwo) {
    const struct {
        std::vector<std::string> args;
        const char* line;  // the whole line, or null where only the prefix matters
        const char* prefix;
    } cases[] = {
        {{}, nullptr, "wayfable: no command given"},
        {{"foo"}, "wayfable: unknown command \"foo\"", nullptr},
        {{"--foo"}, "wayfable: unknown option \"--foo\"", nullptr},
        // --version answers only when it stands alone.
        {{"--version", "--bogus"},
         "wayfable: --version stands alone: unexpected \"--bogus\"",
         nullptr},
        {{"--bogus", "--version"},
         "wayfable: --version stands alone: unexpected \"--bogus\"",
         nullptr},
        {{"--version", "run", "s.wfs"},
         "wayfable: --version stands alone: unexpected \"run\"",
         nullptr},
        {{"--version", "--help"},
         "wayfable: --version stands alone: unexpected \"--help\"",
         nullptr},
        {{"--version", "--version"},
         "wayfable: --version stands alone: unexpected \"--version\"",
         nullptr},
        {{"--version", "--"}, "wayfable: --version stands alone: unexpected \"--\"", nullptr},
        {{"--version=1"}, "wayfable: --version takes no value", nullptr},
        {{"help", "foo"}, "wayfable help: unknown command \"foo\"", nullptr},
        {{"help", "completion"}, "wayfable help: unknown command \"completion\"", nullptr},
        {{"demo", "foo"}, "wayfable demo: unexpected argument \"foo\"", nullptr},
        {{"demo", "--device", "x"}, "wayfable demo: unknown option \"--device\"", nullptr},
        {{"demo", "--out"}, "wayfable demo: --out needs a value", nullptr},
        {{"demo", "--out", ""}, "wayfable demo: --out needs a value", nullptr},
        {{"demo", "--out", "--json"}, "wayfable demo: --out needs a value", nullptr},
        {{"run", "s.wfs", "--json=yes"}, "wayfable run: --json takes no value", nullptr},
        {{"run", "s.wfs", "--open-links=no"}, "wayfable run: --open-links takes no value", nullptr},
        {{"run"}, nullptr, "wayfable run: missing SCRIPT (usage: wayfable run SCRIPT"},
        {{"run", "s.wfs", "--out", "x"}, "wayfable run: unknown option \"--out\"", nullptr},
        {{"run", "a.wfs", "b.wfs"}, "wayfable run: unexpected argument \"b.wfs\"", nullptr},
        {{"run", "s.wfs", "--device"}, "wayfable run: --device needs a value", nullptr},
        {{"run", "s.wfs", "-x"}, "wayfable run: unknown option \"-x\"", nullptr},
        {{"check"}, nullptr, "wayfable check: missing FILE (usage: wayfable check"},
        {{"check", "--content"}, "wayfable check: --content needs a value", nullptr},
        {{"check", "--content", "-h"}, "wayfable check: --content needs a value", nullptr},
        {{"check", "--fast", "a.json"}, "wayfable check: unknown option \"--fast\"", nullptr},
        {{"sun", "--lat"}, "wayfable sun: --lat needs a value", nullptr},
        {{"preview", "--frames"}, "wayfable preview: --frames needs a value", nullptr},
        {{"preview", "--frames", "--screenshot", "x.png"},
         "wayfable preview: --frames needs a value",
         nullptr},
        {{"preview", "--frames", "abc"},
         "wayfable preview: --frames \"abc\" is not a whole number",
         nullptr},
        {{"preview", "--frames", "0"},
         "wayfable preview: --frames 0 is outside 1..1000000",
         nullptr},
        {{"preview", "--frames", "-3"},
         "wayfable preview: --frames -3 is outside 1..1000000",
         nullptr},
        {{"preview", "--frames", "1000001"},
         nullptr,
         "wayfable preview: --frames 1000001 is outside"},
        {{"preview", "--frames", "99999999999999999999999"},
         nullptr,
         "wayfable preview: --frames 99999999999999999999999 is outside"},
        {{"preview", "--frames", "12abc"}, nullptr, "wayfable preview: --frames \"12abc\" is not"},
        {{"preview", "--frames", "1e3"}, nullptr, "wayfable preview: --frames \"1e3\" is not"},
        {{"preview", "--frames", " 5"}, nullptr, "wayfable preview: --frames \" 5\" is not"},
        {{"preview", "--frames", "+5"}, nullptr, "wayfable preview: --frames \"+5\" is not"},
        {{"preview", "--screenshot", "x.png"},
         "wayfable preview: --screenshot needs --frames N: it saves the last of N frames",
         nullptr},
        {{"preview", "--screen", "10x10"},
         "wayfable preview: --screen 10x10 has a side outside 64..8192 pixels",
         nullptr},
        {{"preview", "--screen", "720x8193"}, nullptr, "wayfable preview: --screen 720x8193 has"},
        {{"preview", "--screen", "720x99999999999999999999"},
         nullptr,
         "wayfable preview: --screen 720x99999999999999999999 has"},
        {{"preview", "--screen", "720"},
         "wayfable preview: --screen \"720\" is not a size like 720x1280",
         nullptr},
        {{"preview", "--screen", "720x"}, nullptr, "wayfable preview: --screen \"720x\" is not"},
        {{"preview", "--screen", "x1280"}, nullptr, "wayfable preview: --screen \"x1280\" is not"},
        {{"preview", "--screen", "720X1280"}, nullptr, "wayfable preview: --screen \"720X1280\""},
        {{"preview", "--screen", "-720x1280"}, nullptr, "wayfable preview: --screen \"-720x1280\""},
        {{"preview", "--screen", "720x1280x3"},
         nullptr,
         "wayfable preview: --screen \"720x1280x3\""},
        {{"preview", "--gps", "gps"},
         "wayfable preview: --gps \"gps\" is not gpsd or gpsd=HOST:PORT",
         nullptr},
        {{"preview", "--gps", "gpsd=localhost:99999"},
         nullptr,
         "wayfable preview: --gps \"gpsd=localhost:99999\": "},
        // The edges of the ranges pass: the refusal is the later option's.
        {{"preview", "--screen", "64x8192", "--frames", "1000000", "--gps", "x"},
         nullptr,
         "wayfable preview: --gps \"x\""},
        {{"preview", "--screen", "8192x64", "--frames", "1", "--gps", "x"},
         nullptr,
         "wayfable preview: --gps \"x\""},
        {{"completion", "zsh"}, nullptr, "wayfable completion: SHELL \"zsh\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        const CliOutcome r = Wayfable(c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
        const std::string line = r.err.substr(0, r.err.size() - 1);
        if (c.line != nullptr) {
            EXPECT_EQ(line, c.line);
        }
        if (c.prefix != nullptr) {
            EXPECT_EQ(line.rfind(c.prefix, 0), 0u) << line;
        }
    }
}

// The page with the manual's markup taken out: fonts, escaped hyphens, quotes.
std::string PlainManual() {
    std::string page = ReadWholeFile(std::string(WF_SOURCE_DIR) + "/doc/wayfable.1");
    page = std::regex_replace(page, std::regex(R"(\\f[BIRP])"), "");
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");
    return page;
}

// The part of the page from the line starting with `heading` to the next heading.
std::string Section(const std::string& page, const std::string& heading) {
    const size_t start = page.find("\n" + heading + "\n");
    if (start == std::string::npos) {
        return "";
    }
    const std::regex next(R"(\n\.S[HS] )");
    std::smatch m;
    const std::string rest = page.substr(start + 1 + heading.size());
    return std::regex_search(rest, m, next) ? rest.substr(0, m.position(0)) : rest;
}

// The options a text names, as whole words ("--out", not the "--out" of "--output").
std::set<std::string> NamedOptions(const std::string& text) {
    std::set<std::string> names;
    const std::regex option(R"((^|[^A-Za-z0-9-])(--?[A-Za-z][A-Za-z0-9-]*))");
    for (std::sregex_iterator it(text.begin(), text.end(), option), end; it != end; ++it) {
        names.insert((*it)[2]);
    }
    return names;
}

// The manual page names every command and option the line defines, each in its command's
// section, and no option a command does not have.
TEST(Cli, ManualPageNamesEveryCommandAndOption) {
    const std::string page = PlainManual();
    ASSERT_FALSE(page.empty());
    EXPECT_NE(page.find(".TH WAYFABLE 1 \""), std::string::npos);
    EXPECT_NE(page.find("\"" + VersionLine() + "\""), std::string::npos) << "the version in .TH";
    const std::string synopsis = Section(page, ".SH SYNOPSIS");
    const std::set<std::string> common = NamedOptions(Section(page, ".SH OPTIONS"));
    for (const char* name : {"-h", "--help", "--version"}) {
        EXPECT_TRUE(common.count(name)) << name;
    }
    const std::string environment = Section(page, ".SH ENVIRONMENT");
    for (const char* variable : {"WAYFABLE_CONTENT", "XDG_DATA_HOME", "XDG_DATA_DIRS"}) {
        EXPECT_NE(environment.find(variable), std::string::npos) << variable;
    }
    for (const auto& command : CliCommands()) {
        if (command.hidden) {
            continue;
        }
        SCOPED_TRACE(command.name);
        EXPECT_NE(synopsis.find(".B wayfable " + command.name), std::string::npos);
        const std::string section = Section(page, ".SS \"wayfable " + command.name + "\"");
        ASSERT_FALSE(section.empty()) << "no section for " << command.name;
        std::set<std::string> defined;
        for (const auto& option : command.options) {
            for (const auto& name : option.names) {
                defined.insert(name);
                if (option.positional) {
                    EXPECT_NE(section.find(name), std::string::npos) << name;
                } else if (name != "-h" && name != "--help") {
                    EXPECT_TRUE(NamedOptions(section).count(name)) << name;
                }
            }
        }
        for (const auto& named : NamedOptions(section)) {
            EXPECT_TRUE(defined.count(named))
                << "the section of " << command.name << " names " << named;
        }
    }
}

// Runs a program (no shell) and returns what it wrote on standard output.
std::string Output(const std::vector<std::string>& args) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; rc == 0 && (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) {
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    int status = 0;
    if (rc == 0) {
        ::waitpid(pid, &status, 0);
    }
    EXPECT_EQ(rc, 0) << args[0];
    return out;
}

// The completion script, run by bash as it completes a line, offers what the line takes.
TEST(Cli, BashCompletionOffersTheCommandsOptionsAndValues) {
    test::TempDir temp;
    const CliOutcome made = Wayfable({"completion", "bash", temp.File("wayfable.bash")});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(Wayfable({"completion", "bash"}).out, ReadWholeFile(temp.File("wayfable.bash")));
    fs::create_directories(temp.File("sub"));
    std::ofstream(temp.File("sunny.wfs")) << "start\n";

    const struct {
        std::vector<std::string> words;  // the last one is being completed
        std::vector<std::string> offered;
    } cases[] = {
        {{"wayfable", "pr"}, {"preview"}},
        {{"wayfable", "--v"}, {"--version"}},
        {{"wayfable", "run", "s.wfs", "--op"}, {"--open-links"}},
        {{"wayfable", "preview", "--fr"}, {"--frames"}},
        {{"wayfable", "sun", "--h"}, {"--heading", "--help"}},
        {{"wayfable", "demo", "--out", temp.File("su")}, {temp.File("sub")}},
        {{"wayfable", "run", temp.File("su")}, {temp.File("sub"), temp.File("sunny.wfs")}},
        {{"wayfable", "preview", "--frames", ""}, {}},
        {{"wayfable", "help", "s"}, {"sun"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Shown(c.words));
        std::string words;
        for (const auto& w : c.words) {
            words += " '" + w + "'";
        }
        const std::string script = "source \"$1\"; COMP_WORDS=(" + words +
                                   "); COMP_CWORD=" + std::to_string(c.words.size() - 1) +
                                   "; _wayfable; printf '%s\\n' \"${COMPREPLY[@]}\"";
        std::string out = Output(
            {"bash", "--norc", "--noprofile", "-c", script, "bash", temp.File("wayfable.bash")});
        std::vector<std::string> offered;
        for (size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos;
             start = end + 1) {
            if (end > start) {
                offered.push_back(out.substr(start, end - start));
            }
        }
        std::sort(offered.begin(), offered.end());
        EXPECT_EQ(offered, c.offered);
    }
}

}  // namespace
}  // namespace wf::host
