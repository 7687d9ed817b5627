/*
 * Checks how a script is split into lines, refused, stopped and written to the transcript. Each
 * script goes through the fixture, which runs it under the name "test.wfs" on one simulated phone
 * per test; faults come back from ErrorOf as "name:line: message". The transcript file is shared
 * by the runs of one test and Output reads it from the start, so text from an earlier run is still
 * there in a later one. Several tests rely on this: an empty transcript after many refused scripts
 * proves that none of them printed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "desktop/ScriptRunner.h"
#include "tests/desktop/ScriptFixture.h"

namespace wf::host {
namespace {

using ScriptRunnerTest = test::ScriptFixture;

// Needs no phone, so it is a plain TEST rather than one on the fixture.
TEST(ParseScript, SplitsWordsKeepsQuotesAndSkipsComments) {
    const auto lines = ParseScript("# heading\n\necho \"two words\" three # note\n  frames 2\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"echo", "two words", "three"}));
    EXPECT_EQ(lines[1].number, 4);
    // A quote left open at the end of a line is a fault, not a word that runs on.
    EXPECT_THROW(ParseScript("echo \"open\n"), ScriptError);
}

TEST_F(ScriptRunnerTest, ScriptFaultsNameTheirLine) {
    // Messages are compared whole, so a change of wording in a command must be made here too.
    // Large values are chosen to be harmful if converted unchecked: 1e39 fits a double but not a
    // float, and 100000000 s at 30 fps is 3000000000 frames, more than a 32-bit int holds.
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"frames 1\nfly away\n", "test.wfs:2: unknown command \"fly\""},
        {"frames\n", "test.wfs:1: usage: frames N"},
        {"frames x\n", "test.wfs:1: the frame count must be a whole number, not \"x\""},
        {"location at north 3\n", "test.wfs:1: the latitude must be a number, not \"north\""},
        {"clock yesterday\n",
         "test.wfs:1: \"yesterday\" is not a date and time like 2021-03-05T10:00:00+01:00"},
        {"file ../../etc/passwd\n",
         "test.wfs:1: \"../../etc/passwd\" is not a file name inside the cache folder"},
        {"start\nshown Nowhere\n", "test.wfs:2: no object \"Nowhere\" in the scene \"Start\""},
        // Values out of their range are refused where they enter.
        {"location at 1e39 0\n", "test.wfs:1: the latitude must be from -90 to 90, not 1e39"},
        {"location at 91 0\n", "test.wfs:1: the latitude must be from -90 to 90, not 91"},
        {"location at 0 -180.5\n",
         "test.wfs:1: the longitude must be from -180 to 180, not -180.5"},
        {"location delay 1e300\n",
         "test.wfs:1: the start-up delay must be from 0 to 86400 seconds"},
        {"seconds 100000000\n",
         "test.wfs:1: 100000000 s at 30 fps would be more than 8640000 frames"},
        {"frames 2000000000\n", "test.wfs:1: the frame count must be from 0 to 8640000"},
        {"fps 1e-300\n", "test.wfs:1: the frame rate must be from 1 to 1000"},
        {"clock 2020-06-21T-1:-1:-1Z\n",
         "test.wfs:1: \"2020-06-21T-1:-1:-1Z\" is not a date and time like "
         "2021-03-05T10:00:00+01:00"},
    };
    // All cases share one host, and ErrorOf gives "(no error)" for a script that passes, so a
    // missing fault shows up as a failed comparison and the loop goes on.
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.script), c.error) << c.script;
    }
}

TEST_F(ScriptRunnerTest, CheckingHappensBeforeAnythingRuns) {
    EXPECT_EQ(ErrorOf("echo first\nbogus\n"), "test.wfs:2: unknown command \"bogus\"");
    EXPECT_EQ(Output(), "") << "no line ran";
}

// Every value is read when the script is checked: a bad one on the last line stops the
// script before its first line (which would print) runs.
TEST_F(ScriptRunnerTest, ValuesAreCheckedBeforeTheFirstLineRuns) {
    const std::string opening = "echo first\nstart\nseconds 1\n";
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"frames abc", "the frame count must be a whole number, not \"abc\""},
        {"location at 91 0", "the latitude must be from -90 to 90, not 91"},
        // Digits beyond a double's or an int's range are out of range like any other.
        {"location at 1e400 0", "the latitude must be from -90 to 90, not 1e400"},
        {"location at 0 -1e400", "the longitude must be from -180 to 180, not -1e400"},
        {"fps 1e400", "the frame rate must be from 1 to 1000"},
        {"seconds -1e400", "the duration must not be negative"},
        {"seconds 1e400", "1e400 s at 30 fps would be more than 8640000 frames"},
        {"location delay 1e400", "the start-up delay must be from 0 to 86400 seconds"},
        {"frames 99999999999", "the frame count must be from 0 to 8640000"},
        {"drag 0 0 10 10 -99999999999", "a drag needs at least one frame"},
        {"screen 99999999999 720", "the screen must be 64 to 8192 pixels on each side"},
        {"location at inf 0", "the latitude must be a number, not \"inf\""},
        {"location delay -1", "the start-up delay must be from 0 to 86400 seconds"},
        {"location outcome maybe",
         "location outcome must be running, failed, stopped or initializing"},
        {"location gpsd localhost:99999",
         "gpsd address \"localhost:99999\": the port must be a number from 1 to 65535"},
        {"location wait-fix 0.05", "the fix wait must be from 0.1 to 120 seconds"},
        {"location wait-fix 121", "the fix wait must be from 0.1 to 120 seconds"},
        {"location wait-fix soon", "the fix wait must be a number, not \"soon\""},
        {"location at 1 2 3 4",
         "usage: location on|off | delay S | outcome "
         "running|failed|stopped|initializing | at LAT LON | gpsd "
         "[HOST:PORT] | track FILE | simulated | wait-fix [SECONDS]"},
        {"location off now",
         "usage: location on|off | delay S | outcome "
         "running|failed|stopped|initializing | at LAT LON | gpsd "
         "[HOST:PORT] | track FILE | simulated | wait-fix [SECONDS]"},
        {"clock 2021-02-30T10:00:00Z",
         "\"2021-02-30T10:00:00Z\" is not a date and time like 2021-03-05T10:00:00+01:00"},
        {"compass 1e39", "the heading must be from -360 to 360 degrees"},
        {"camera-permission maybe", "camera-permission must be granted, missing or refused"},
        {"pick Canvas/Dropdown first", "the entry index must be a whole number, not \"first\""},
        {"tap 1e39 10", "x must be from -100000 to 100000 pixels"},
        {"drag 0 0 10 10 0", "a drag needs at least one frame"},
        {"drag 0 0 10 10 9000000", "a drag may take at most 8640000 frames"},
        {"open-card Canvas/Stories/List 0", "the card number must be 1 or more, not 0"},
        {"directions Canvas/Stories/List two",
         "the card number must be a whole number, not \"two\""},
        {"screen 32 32", "the screen must be 64 to 8192 pixels on each side"},
        {"screenshot ../out.png",
         "\"../out.png\" must be a relative path ending in .png, without "
         "\"..\""},
        {"write-file /etc/motd x", "\"/etc/motd\" is not a file name inside the cache folder"},
    };
    // Each case is checked from a fresh script, but the transcript is not cleared between them.
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(opening + c.line + "\n"), std::string("test.wfs:4: ") + c.error)
            << c.line;
    }
    // One look after the loop covers every case: a single echo from any of them would still be in
    // the file.
    EXPECT_EQ(Output(), "") << "no line ran";
}

// A duration becomes frames at the frame rate the script has set by then.
TEST_F(ScriptRunnerTest, DurationsAreCheckedAtTheFrameRateTheScriptSets) {
    EXPECT_EQ(ErrorOf("seconds 9000\nfps 1000\nseconds 9000\n"),
              "test.wfs:3: 9000 s at 1000 fps would be more than 8640000 frames");
    EXPECT_EQ(Output(), "");
    EXPECT_EQ(ErrorOf("fps 1000\nfps 10\nseconds 9000\nbogus\n"),
              "test.wfs:4: unknown command \"bogus\"");
}

// What only the run can know is still refused when the line runs, after the lines before.
TEST_F(ScriptRunnerTest, WhatOnlyTheRunKnowsIsRefusedWhenItRuns) {
    // The number 99 is valid in itself; whether the list has that many cards depends on the scene
    // once it is running.
    const std::string error = ErrorOf("echo first\nstart\nopen-card Canvas/Stories/List 99\n");
    // rfind with position 0 tests for a prefix. The real number of cards is left out of the
    // comparison, so the test does not depend on the size of the catalogue.
    EXPECT_EQ(error.rfind("test.wfs:3: \"Canvas/Stories/List\" has ", 0), 0u) << error;
    EXPECT_NE(error.find(" cards, not a card 99"), std::string::npos) << error;
    // Unlike a fault found while checking, this one leaves the output of the earlier lines in the
    // transcript.
    EXPECT_NE(Output().find("== first"), std::string::npos);
}

// A stop (Ctrl-C) is looked for between lines and between the frames of a long line.
TEST_F(ScriptRunnerTest, AStopEndsTheRunBetweenFrames) {
    // The check answers no 20 times and yes from the 21st look on. It counts looks, not frames,
    // since looks between lines use some of them up.
    int looks = 0;
    stop_ = [&] { return ++looks > 20; };
    try {
        // 3600 s at 30 fps is 108000 frames, so the run can only end early if the stop is looked
        // for inside the line.
        Run("echo first\nseconds 3600\necho never\n");
        ADD_FAILURE() << "the run did not stop";
    } catch (const ScriptStopped& e) {
        // A stop has its own exception type, and its message names the line that was interrupted.
        EXPECT_EQ(std::string(e.what()), "test.wfs:2: stopped by a signal");
    }
    // Kept looser than the 20 looks allowed, so the exact places of the checks may change.
    EXPECT_LT(host_.GetEngine().GetTime().frameCount, 30u);
    EXPECT_EQ(Output().find("never"), std::string::npos);
}

TEST_F(ScriptRunnerTest, TranscriptHasDumpsInOrderAsTextAndJson) {
    const std::string text = Run(
        "echo Device\nwrite-file note.txt hello\nfile note.txt\nfile missing.txt\npref Nothing\n");
    // Values are quoted and an absent one is a bare (none), so a file that holds the text "(none)"
    // can be told from a missing one. The write itself prints nothing.
    EXPECT_EQ(text,
              "== Device\n"
              ">> file note.txt = \"hello\"\n"
              ">> file missing.txt = (none)\n"
              ">> pref Nothing = (none)\n");
}

// A file or a log line may hold any bytes; the transcript, as text or as JSON Lines, is
// UTF-8 and says where it replaced bytes (a Latin-1 file stopped even a text run).
TEST_F(ScriptRunnerTest, TextThatIsNotUtf8IsShownReplacedAndSaysSo) {
    // E9 and E0 are accented letters in Latin-1, but in UTF-8 they open a multi-byte sequence. The
    // space after each breaks that sequence, so each byte is replaced by one U+FFFD, written EF BF
    // BD below, and the count is 2.
    const std::string script = "write-file latin.txt \"caf\xE9 \xE0 la carte\"\nfile latin.txt\n";
    EXPECT_EQ(Run(script),
              ">> file latin.txt = \"caf\xEF\xBF\xBD \xEF\xBF\xBD la carte\" (2 bytes that are not "
              "UTF-8 are shown as U+FFFD)\n");
    // The returned text still begins with the plain-text line of the run above, so it cannot be
    // parsed as a whole.
    const std::string json = Run(script, true);
    // Starting the search at size - 2 steps over the final newline and finds the one before it;
    // what follows is the last line.
    const std::string last = json.substr(json.rfind('\n', json.size() - 2) + 1);
    const Json line = Json::parse(last);
    EXPECT_EQ(line["value"], "caf\xEF\xBF\xBD \xEF\xBF\xBD la carte");
    EXPECT_EQ(line["replaced"], "2 bytes that are not UTF-8 are shown as U+FFFD");
}

TEST_F(ScriptRunnerTest, JsonLinesTranscript) {
    const std::string text = Run("echo Device\nwrite-file a.txt x\nfile a.txt\n", true);
    // The comparison is exact, so the order of the keys matters, and a value that needed no
    // replacement has no "replaced" key.
    EXPECT_EQ(text,
              "{\"type\":\"heading\",\"text\":\"Device\"}\n"
              "{\"type\":\"dump\",\"what\":\"file\",\"target\":\"a.txt\",\"value\":\"x\"}\n");
}

}  // namespace
}  // namespace wf::host

namespace wf::host {
namespace {

// The story scene asks for the camera each time it loads while the permission is
// missing, and never once it is granted; the screen stays on.
TEST_F(ScriptRunnerTest, StorySceneAsksForTheCameraOnlyWhileItIsMissing) {
    // The position and the language come first, then a second of frames before the first card is
    // opened; the two seconds after it let the story scene load before the dumps.
    const std::string opening =
        "location at 38.7075 -9.1364\nstart\npress Canvas/LanguagePanel/English\nseconds 1\n"
        "open-card Canvas/Stories/List 1\nseconds 2\nscene\ndevice\n";
    // The permission is set before the start, so it already holds when the story scene loads.
    const std::string missing = Run("camera-permission missing\n" + opening);
    EXPECT_NE(missing.find(">> scene current = \"Story\""), std::string::npos) << missing;
    EXPECT_NE(
        missing.find(
            "{\"cameraPermission\":\"missing\",\"cameraRequests\":1,\"screenSleep\":\"never\"}"),
        std::string::npos)
        << missing;
}

// Looks for the request in two places: the phone's log lines, which Run sends into the same
// transcript, and the counter in the device dump.
TEST_F(ScriptRunnerTest, GrantedCameraIsNotAskedFor) {
    const std::string granted =
        Run("camera-permission granted\nlocation at 38.7075 -9.1364\nstart\npress "
            "Canvas/LanguagePanel/English\n"
            "seconds 1\nopen-card Canvas/Stories/List 1\nseconds 2\ndevice\n");
    EXPECT_EQ(granted.find("Requesting Android Camera Permissions"), std::string::npos);
    EXPECT_NE(granted.find("\"cameraRequests\":0"), std::string::npos) << granted;
}

}  // namespace
}  // namespace wf::host
