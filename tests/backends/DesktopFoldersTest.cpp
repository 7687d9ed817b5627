/*
 * Checks how the cache folder, the preferences file and the pictures folder are worked out from
 * overrides, environment variables, the desktop's user-dirs file and the home folder. Most cases
 * pass a hand-made environment to Resolve, so the variables of the machine running the tests do
 * not matter. The fixture supplies a scratch home where user-dirs files can be written, and the
 * last test reads the real process environment.
 */
#include "backends/DesktopFolders.h"

#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/PlatformError.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using ::testing::HasSubstr;

// A home folder of its own, so that the user-dirs file each case writes is the one read.
class DesktopFoldersTest : public ::testing::Test {
  protected:
    std::string Home() const { return home_.Path(); }

    // The folder is made first because an ofstream does not create missing folders. Opening the
    // file truncates it, so a second call for the same folder replaces the earlier text.
    void WriteUserDirs(const std::string& configFolder, const std::string& text) {
        std::filesystem::create_directories(configFolder);
        std::ofstream(configFolder + "/user-dirs.dirs") << text;
    }

    // GoogleTest builds a new fixture for each test, so a user-dirs file written in one test is
    // not seen by another.
    test::TempDir home_;
};

// No user-dirs file is written here, so pictures come from the variable or from Pictures under the
// home. The app's own subfolder is added to the cache and config folders but not to pictures: /c
// becomes /c/wayfable, while /p stays /p.
TEST_F(DesktopFoldersTest, FollowsTheXdgVariablesAndFallsBackToTheHomeFolder) {
    const std::string h = Home();
    const struct {
        const char* name;
        DesktopFolders::Environment env;
        std::string cache, preferences, pictures;
    } cases[] = {
        {"home only",
         {{"HOME", h}},
         h + "/.cache/wayfable",
         h + "/.config/wayfable/preferences.json",
         h + "/Pictures"},
        {"XDG variables, trailing slashes dropped",
         {{"HOME", h},
          {"XDG_CACHE_HOME", "/var/cache/me/"},
          {"XDG_CONFIG_HOME", "/etc/me"},
          {"XDG_PICTURES_DIR", "/media/photos/"}},
         "/var/cache/me/wayfable",
         "/etc/me/wayfable/preferences.json",
         "/media/photos"},
        {"relative and empty variables are ignored",
         {{"HOME", h},
          {"XDG_CACHE_HOME", "cache"},
          {"XDG_CONFIG_HOME", ""},
          {"XDG_PICTURES_DIR", "./photos"}},
         h + "/.cache/wayfable",
         h + "/.config/wayfable/preferences.json",
         h + "/Pictures"},
        {"no HOME needed when every folder is given",
         {{"XDG_CACHE_HOME", "/c"}, {"XDG_CONFIG_HOME", "/k"}, {"XDG_PICTURES_DIR", "/p"}},
         "/c/wayfable",
         "/k/wayfable/preferences.json",
         "/p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folders = DesktopFolders::Resolve(c.env);
        EXPECT_EQ(folders.cache, c.cache);
        EXPECT_EQ(folders.preferences, c.preferences);
        EXPECT_EQ(folders.pictures, c.pictures);
    }
}

TEST_F(DesktopFoldersTest, PicturesComeFromTheUserDirsFileWithHomeExpanded) {
    const std::string h = Home();
    // Each text is a whole user-dirs file. In the third, the file holds a backslash before each
    // inner quote, and the expected path has the quotes alone. In the fourth, $HOME/ comes down to
    // the home folder itself, so the result is Pictures under it rather than the whole home.
    const struct {
        const char* name;
        std::string file;
        std::string pictures;
    } cases[] = {
        {"$HOME expanded", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", h + "/Bilder"},
        {"${HOME} expanded, blanks around =", "  XDG_PICTURES_DIR = \"${HOME}/Fotos/\"\n",
         h + "/Fotos"},
        {"comments, other entries, the last entry wins, escapes",
         "# written by the desktop\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_PICTURES_DIR=\"$HOME/old\"\n#XDG_PICTURES_DIR=\"/commented\"\n"
         "XDG_PICTURES_DIR=\"/srv/my \\\"best\\\" photos\"\n",
         "/srv/my \"best\" photos"},
        {"an entry that is the home folder means none", "XDG_PICTURES_DIR=\"$HOME/\"\n",
         h + "/Pictures"},
        {"a relative entry is ignored", "XDG_PICTURES_DIR=\"Pictures2\"\n", h + "/Pictures"},
        {"an unclosed quote is ignored", "XDG_PICTURES_DIR=\"$HOME/Half\n", h + "/Pictures"},
        {"a longer name is another entry", "XDG_PICTURES_DIR_OLD=\"/old\"\n", h + "/Pictures"},
    };
    // With no XDG_CONFIG_HOME in the environment the file is looked for in .config under HOME,
    // which is where each round writes its text over the one before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteUserDirs(h + "/.config", c.file);
        EXPECT_EQ(DesktopFolders::Resolve({{"HOME", h}}).pictures, c.pictures);
    }

    // The file lives in the config folder that XDG_CONFIG_HOME names; the variable beats it.
    WriteUserDirs(h + "/conf", "XDG_PICTURES_DIR=\"$HOME/FromConf\"\n");
    // The file under .config still holds the last case's text, so FromConf can only have come from
    // the folder the variable names.
    EXPECT_EQ(DesktopFolders::Resolve({{"HOME", h}, {"XDG_CONFIG_HOME", h + "/conf"}}).pictures,
              h + "/FromConf");
    EXPECT_EQ(
        DesktopFolders::Resolve(
            {{"HOME", h}, {"XDG_CONFIG_HOME", h + "/conf"}, {"XDG_PICTURES_DIR", "/var/pics"}})
            .pictures,
        "/var/pics");
}

TEST_F(DesktopFoldersTest, OverridesWinAndNeedNothingElse) {
    DesktopFolders::Overrides overrides;
    overrides.cache = "run/cache";
    overrides.preferences = "/tmp/prefs.json";
    overrides.pictures = "/tmp/pics";
    // There is no HOME here, and none is needed because each path is overridden. An override is
    // used exactly as given: run/cache stays relative and gets no subfolder, unlike a relative XDG
    // variable, which is ignored.
    const auto folders =
        DesktopFolders::Resolve({{"XDG_CACHE_HOME", "/c"}, {"XDG_PICTURES_DIR", "/p"}}, overrides);
    EXPECT_EQ(folders.cache, "run/cache");
    EXPECT_EQ(folders.preferences, "/tmp/prefs.json");
    EXPECT_EQ(folders.pictures, "/tmp/pics");

    DesktopFolders::Overrides onlyCache;
    onlyCache.cache = "/elsewhere";
    // Overrides work one by one: the fields left unset still follow the environment.
    const auto mixed = DesktopFolders::Resolve({{"HOME", Home()}}, onlyCache);
    EXPECT_EQ(mixed.cache, "/elsewhere");
    EXPECT_EQ(mixed.preferences, Home() + "/.config/wayfable/preferences.json");
}

TEST_F(DesktopFoldersTest, WithoutAHomeTheFolderThatNeedsItIsAClearError) {
    // Each row leaves a different folder without a source. In the second, a relative HOME counts
    // as none, so the preferences file fails once the cache is given. The third relies on
    // /nonexistent-config being absent, since a user-dirs file there could supply the pictures
    // folder.
    const struct {
        DesktopFolders::Environment env;
        const char* folder;
    } cases[] = {
        {{}, "cache folder"},
        {{{"HOME", "relative/home"}, {"XDG_CACHE_HOME", "/c"}}, "preferences file"},
        {{{"XDG_CACHE_HOME", "/c"}, {"XDG_CONFIG_HOME", "/nonexistent-config"}}, "pictures folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        try {
            DesktopFolders::Resolve(c.env);
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_THAT(e.what(), HasSubstr(std::string("Cannot find the ") + c.folder));
            EXPECT_THAT(e.what(), HasSubstr("HOME"));
        }
    }
}

TEST(DesktopFoldersEnvironment, ReadsThisProcesssVariables) {
    ::setenv("WAYFABLE_FOLDERS_TEST", "a=b", 1);
    // The snapshot is taken while the variable is set and checked after it is unset, so it must
    // hold its own copy. The value a=b shows that only the first equals sign parts name from
    // value.
    const auto env = DesktopFolders::ProcessEnvironment();
    ::unsetenv("WAYFABLE_FOLDERS_TEST");
    // Stops the test here if the name is missing, as at() would otherwise throw.
    ASSERT_EQ(env.count("WAYFABLE_FOLDERS_TEST"), 1u);
    EXPECT_EQ(env.at("WAYFABLE_FOLDERS_TEST"), "a=b");
}

}  // namespace
}  // namespace wf
