/*
 * Checks how a character's JSON file is validated and read. Check returns the list of problems and
 * Line turns one of them into text for the user, while Parse either returns the filled
 * CharacterFile or throws a PlatformError with the first problem. The tests start from one good
 * text made by ContentFolder and mostly change a single piece of it, so a reported line can be
 * traced to that change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/PlatformError.h"
#include "scenes/CharacterFile.h"
#include "tests/scenes/ContentFolder.h"

namespace wf {
namespace {

// The problem lines of a character file's text, as both the story scene and `wayfable
// check` give them.
std::vector<std::string> Problems(const std::string& text, const std::string& file) {
    std::vector<std::string> out;
    // "TST" is the id that the file's name calls for, so a text with another id is a problem even
    // when the rest of it is good.
    for (const auto& p : CharacterFile::Check(ParseJson(text, file), "TST")) {
        out.push_back(CharacterFile::Line(file, p));
    }
    return out;
}

// Replaces the first occurrence of `from`. A piece that is not found fails the test; without that
// check a case would quietly run on the unchanged text.
std::string With(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Calling replace with npos would throw std::out_of_range, so the text goes back unchanged
    // instead.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(CharacterFileTest, ACompleteFileReads) {
    const std::string text = test::ContentFolder::Character("TST", "Tess");
    EXPECT_TRUE(Problems(text, "Characters/TST.json").empty());
    const CharacterFile c = CharacterFile::Parse(text, "Characters/TST.json");
    EXPECT_EQ(c.id, "TST");
    EXPECT_EQ(c.NameIn("fr"), "Tess");
    EXPECT_EQ(c.NameIn("de"), "Tess");
    // The body colour is "#3366CC": its blue part CC is 204, and 204 / 255 is 0.8.
    EXPECT_NEAR(c.figure.body.b, 0.8f, 1e-6f);
    EXPECT_EQ(c.figure.height, 0.8f);
    // Clips are kept by position in the order en, pt, es, fr, so index 3 is French.
    EXPECT_EQ(c.narration[3], "Narration/TST_fr.wav");
    EXPECT_EQ(c.sentences, "SubsLib/TST.json");
    EXPECT_TRUE(c.model.empty());
    EXPECT_TRUE(c.objects.empty());

    // A model and story objects are optional; named, they are read.
    const CharacterFile m = CharacterFile::Parse(
        With(text, R"("narration")",
             R"("model":"Models/TST.glb","objects":{"TST01":"Models/TST01.glb",)"
             R"("TST02":"Models/TST02.glb"},"narration")"),
        "Characters/TST.json");
    EXPECT_EQ(m.model, "Models/TST.glb");
    ASSERT_EQ(m.objects.size(), 2u);
    EXPECT_EQ(m.objects.at("TST02"), "Models/TST02.glb");
}

TEST(CharacterFileTest, EachProblemIsOneLineNamingTheFileAndMember) {
    const std::string good = test::ContentFolder::Character("TST", "Tess");
    const struct {
        std::string text;
        std::string line;
    } cases[] = {
        {With(good, R"("id":"TST",)", R"("id":"TST","voice":1,)"),
         "F: voice: is not a member of a character file (id, name, figure, model, objects, "
         "narration, sentences)"},
        {With(good, R"("narration")", R"("model":"Models/TST.gltf","narration")"),
         "F: model: the model \"Models/TST.gltf\" must end in .glb"},
        {With(good, R"("narration")", R"("model":"/TST.glb","narration")"),
         "F: model: the model \"/TST.glb\" leaves the content folder"},
        {With(good, R"("narration")", R"("objects":["Models/TST01.glb"],"narration")"),
         "F: objects: must be an object with a model per story id, e.g. { \"LIS01\": "
         "\"Models/LIS01.glb\" }"},
        {With(good, R"("narration")", R"("objects":{"LIS01":"Models/LIS01.glb"},"narration")"),
         "F: objects: \"LIS01\" is not a story of \"TST\": its id does not begin with \"TST\""},
        {With(good, R"("narration")", R"("objects":{"TST 1":"Models/T.glb"},"narration")"),
         "F: objects: \"TST 1\" is not a story id"},
        {With(good, R"("narration")", R"("objects":{"TST01":7},"narration")"),
         "F: objects: the model of \"TST01\" must be a content path, e.g. \"Models/LIS01.glb\""},
        {With(good, R"("id":"TST",)", ""), "F: id: is missing"},
        {With(good, R"("id":"TST")", R"("id":"../T")"),
         "F: id: \"../T\" is not safe as a resource name (use up to 64 letters, digits, '_' and "
         "'-')"},
        {With(good, R"("id":"TST")", R"("id":"ABC")"),
         "F: id: \"ABC\" is not the file's name: the file must be Characters/ABC.json"},
        {With(good, R"(,"it":"Tess")", ""), "F: name: has no \"it\" text"},
        {With(good, R"("#3366CC")", R"("blue")"),
         "F: figure: \"body\" must be a colour \"#rrggbb\""},
        {With(good, R"("height":0.8)", R"("height":5)"),
         "F: figure: \"height\" must be a number of metres from 0.3 to 2.5"},
        {With(good, R"(,"fr":"Narration/TST_fr.wav")", ""), "F: narration: has no \"fr\" clip"},
        {With(good, R"("fr":"Narration/TST_fr.wav")",
              R"("fr":"Narration/TST_fr.wav","de":"x.ogg")"),
         "F: narration: \"de\" is not a narration language (en, pt, es, fr)"},
        {With(good, R"("Narration/TST_en.wav")", R"("../TST_en.wav")"),
         "F: narration: the \"en\" clip \"../TST_en.wav\" leaves the content folder"},
        {With(good, R"("Narration/TST_en.wav")", R"("Narration/TST_en.mp3")"),
         "F: narration: the \"en\" clip \"Narration/TST_en.mp3\" must end in .ogg or .wav"},
        {With(good, R"("SubsLib/TST.json")", R"("SubsLib/TST.txt")"),
         "F: sentences: the sentence file \"SubsLib/TST.txt\" must end in .json"},
        {"[1]", "F: is not a JSON object"},
    };
    for (const auto& c : cases) {
        // The file name goes into the line as given, so a short "F" is enough here.
        const auto lines = Problems(c.text, "F");
        // Stops the test before front() is called on an empty list, which would be undefined.
        ASSERT_FALSE(lines.empty()) << c.line;
        EXPECT_EQ(lines.front(), c.line);
        // One mistake gives one line: the id "../T" is reported as unsafe but not also as
        // differing from the file's name, and a missing id is not reported as a wrong one too.
        EXPECT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    }
}

TEST(CharacterFileTest, ParseThrowsTheFirstProblem) {
    try {
        // The id matches the file's name, so it passes, and the missing name is the first problem
        // met. The other absent members are left out of the message.
        CharacterFile::Parse(R"({"id":"TST"})", "Characters/TST.json");
        FAIL() << "expected a PlatformError";
    } catch (const PlatformError& e) {
        EXPECT_EQ(std::string(e.what()), "Characters/TST.json: name: is missing");
    }
    // Text that is not JSON at all ends in the same exception type, so a caller has one type to
    // catch.
    EXPECT_THROW(CharacterFile::Parse("{oops", "Characters/TST.json"), PlatformError);
}

}  // namespace
}  // namespace wf
