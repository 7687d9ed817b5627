/*
 * Pins down which folder the program takes its content from. The tests describe a machine as a
 * plain Environment, starting from Machine() and changing what a case is about; Candidates() turns
 * it into an ordered list of folders, and Find() picks the first that a given predicate accepts.
 * The predicate looks in a set of names, so the order is tested without touching the disk. The
 * last test alone uses real folders, to check what counts as holding content.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "desktop/ContentLocation.h"
#include "tests/support/SceneFixture.h"

namespace wf::host {
namespace {

using Env = ContentLocation::Environment;

// A machine with the package installed under /usr, a user's home, and a build tree.
Env Machine() {
    // The content override and the two XDG settings are left unset, so the defaults apply unless a
    // case sets them. A case that changes one field can therefore blame its result on that field.
    Env env;
    env.home = "/home/ana";
    env.executable = "/usr/bin/wayfable";
    env.buildTree = "/src/build/release";
    env.installDataDir = "/usr/local/share";
    env.sourceContent = "/src/content";
    return env;
}

TEST(ContentLocationTest, TriesTheXdgFoldersThenThePrefixesThenTheSourceTree) {
    Env env = Machine();
    // Moves the program and the configured folder away from /usr so that each source yields a
    // folder of its own; with Machine()'s values some would coincide and be listed once. The
    // prefix comes from the program's path: /opt/wf/bin/wayfable gives /opt/wf/share/wayfable.
    env.executable = "/opt/wf/bin/wayfable";
    env.installDataDir = "/opt/wf-configured/share";
    EXPECT_EQ(
        ContentLocation::Candidates(env),
        (std::vector<std::string>{"/home/ana/.local/share/wayfable", "/usr/local/share/wayfable",
                                  "/usr/share/wayfable", "/opt/wf/share/wayfable",
                                  "/opt/wf-configured/share/wayfable", "/src/content"}));
}

struct Case {
    const char* what;
    Env env;
    // Compared as exact strings, so a doubled slash in a candidate would miss. That is how the
    // "/data/ana/" case shows that a trailing slash is dropped.
    std::set<std::string> content;  // the folders that hold content
    std::string expected;
};

// Takes a plain function pointer, so the lambdas passed in must not capture anything.
Env With(void (*change)(Env&)) {
    Env env = Machine();
    change(env);
    return env;
}

TEST(ContentLocationTest, FindsTheFirstFolderThatHoldsContent) {
    // Several cases also mark a folder that must not be chosen: "data/wayfable" for the relative
    // setting, and "/.local/share/wayfable" for a missing home joined as empty text. In the
    // XDG_DATA_DIRS case "::rel/share:/root/usr/share/:" leaves one usable entry.
    // "/src/build/release-old" begins with the same text as the build tree, so the comparison has
    // to respect folder boundaries.
    const Case cases[] = {
        {"WAYFABLE_CONTENT wins, content or not",
         With([](Env& e) { e.content = "/mine"; }),
         {"/home/ana/.local/share/wayfable", "/usr/share/wayfable"},
         "/mine"},
        {"the user's data folder before the system's",
         Machine(),
         {"/home/ana/.local/share/wayfable", "/usr/share/wayfable"},
         "/home/ana/.local/share/wayfable"},
        {"an empty ~/.local/share/wayfable does not hide the installed content",
         Machine(),
         {"/usr/share/wayfable"},
         "/usr/share/wayfable"},
        {"/usr/local/share before /usr/share",
         Machine(),
         {"/usr/share/wayfable", "/usr/local/share/wayfable"},
         "/usr/local/share/wayfable"},
        {"XDG_DATA_HOME replaces ~/.local/share",
         With([](Env& e) { e.dataHome = "/data/ana/"; }),
         {"/home/ana/.local/share/wayfable", "/data/ana/wayfable"},
         "/data/ana/wayfable"},
        {"a relative XDG_DATA_HOME is ignored",
         With([](Env& e) { e.dataHome = "data"; }),
         {"data/wayfable", "/home/ana/.local/share/wayfable"},
         "/home/ana/.local/share/wayfable"},
        {"without HOME the data folders still count",
         With([](Env& e) { e.home.clear(); }),
         {"/.local/share/wayfable", "/usr/share/wayfable"},
         "/usr/share/wayfable"},
        {"XDG_DATA_DIRS replaces the default folders; empty and relative entries skipped",
         With([](Env& e) { e.dataDirs = "::rel/share:/root/usr/share/:"; }),
         {"/usr/local/share/wayfable", "rel/share/wayfable", "/root/usr/share/wayfable"},
         "/root/usr/share/wayfable"},
        {"the program's own prefix, after the XDG folders",
         With([](Env& e) { e.executable = "/tmp/stage/bin/wayfable"; }),
         {"/tmp/stage/share/wayfable", "/src/content"},
         "/tmp/stage/share/wayfable"},
        {"the configured prefix, before the source tree",
         With([](Env& e) { e.installDataDir = "/opt/wf/share"; }),
         {"/opt/wf/share/wayfable", "/src/content"},
         "/opt/wf/share/wayfable"},
        {"a program outside a bin folder has no prefix of its own",
         With([](Env& e) { e.executable = "/tmp/stage/wayfable"; }),
         {"/tmp/share/wayfable", "/src/content"},
         "/src/content"},
        {"the build tree's program reads the source tree first",
         With([](Env& e) { e.executable = "/src/build/release/desktop/wayfable"; }),
         {"/home/ana/.local/share/wayfable", "/usr/share/wayfable", "/src/content"},
         "/src/content"},
        {"a program beside the build tree is not inside it",
         With([](Env& e) { e.executable = "/src/build/release-old/bin/wayfable"; }),
         {"/usr/share/wayfable", "/src/content"},
         "/usr/share/wayfable"},
        {"nothing holds content: the last folder, so the error names a place",
         Machine(),
         {},
         "/src/content"},
    };
    for (const Case& c : cases) {
        const auto isContent = [&](const std::string& folder) {
            return c.content.count(folder) > 0;
        };
        EXPECT_EQ(ContentLocation::Find(c.env, isContent), c.expected) << c.what;
    }
}

TEST(ContentLocationTest, EachFolderIsTriedOnce) {
    // The package's /usr/share is an XDG default, the configured prefix and the program's own.
    Env env = Machine();
    // /usr/share now comes from four places: twice from XDG_DATA_DIRS, with and without a trailing
    // slash, once from the configured folder and once from /usr/bin/wayfable. It is kept at its
    // first position. /usr/local/share is gone because setting the list replaces the defaults.
    env.installDataDir = "/usr/share";
    env.dataDirs = "/usr/share:/usr/share/";
    EXPECT_EQ(ContentLocation::Candidates(env),
              (std::vector<std::string>{"/home/ana/.local/share/wayfable", "/usr/share/wayfable",
                                        "/src/content"}));
}

TEST(ContentLocationTest, AFolderHoldsContentOnlyWithItsCatalogue) {
    namespace fs = std::filesystem;
    test::TempDir temp;
    const fs::path root = temp.Path();
    fs::create_directories(root / "empty");
    // Makes stories.json itself a folder, so a check that merely asked whether the path exists
    // would wrongly accept it.
    fs::create_directories(root / "folder-not-file/Catalogue/stories.json");
    fs::create_directories(root / "installed/Catalogue");
    std::ofstream(root / "installed/Catalogue/stories.json") << "[]";
    EXPECT_TRUE(ContentLocation::HoldsContent((root / "installed").string()));
    EXPECT_FALSE(ContentLocation::HoldsContent((root / "empty").string()));
    EXPECT_FALSE(ContentLocation::HoldsContent((root / "folder-not-file").string()));
    // A folder that does not exist is an ordinary "no", not an error, since most candidates may be
    // absent on a given machine.
    EXPECT_FALSE(ContentLocation::HoldsContent((root / "missing").string()));
}

}  // namespace
}  // namespace wf::host
