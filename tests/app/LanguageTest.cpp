/*
 * Checks how the settings file, the stored preference, the language dropdown and the translated
 * labels keep in step. The file leads: at start it chooses the dropdown entry and fills a missing
 * preference, and the labels take their language from it through the shared SettingsFrameRead. A
 * pick goes the other way, through SetLanguage into the preference and the file, and the labels
 * show it after the same frame step. Tests write the file, build the objects, step frames and
 * compare. Input is queued, so it has no effect until the next StepFrames.
 */
#include <gtest/gtest.h>

#include "app/Language.h"
#include "app/SettingsFrameRead.h"
#include "app/TextChange.h"
#include "platform/Dropdown.h"
#include "platform/TextLabel.h"
#include "tests/app/SettingsFixture.h"

namespace wf {
namespace {

// A language dropdown and two translated labels, as the start scene holds them.
class LanguageTest : public test::SettingsFixture {
  protected:
    // One label's text in each language, in the order of the language indices: en 0, pt 1, es 2,
    // fr 3, it 4.
    struct Texts {
        const char* en;
        const char* pt;
        const char* es;
        const char* fr;
        const char* it;
    };
    // The Spanish title carries a suffix because the word is the same in Portuguese; without it a
    // mix-up of the two languages would go unnoticed.
    static constexpr Texts kTitle{"Title", "Título", "Título ES", "Titre", "Titolo"};
    static constexpr Texts kClose{"Close", "Fechar", "Cerrar", "Fermer", "Chiudi"};

    Dropdown& AddDropdown() {
        SceneObject& object = MakeObject("LanguageDropdown");
        auto& d = object.AddComponent<Dropdown>();
        // The order has to match the language indices, since a pick is stored by its position:
        // entry 3 is saved as "fr".
        d.options = {"English", "Portuguese", "Spanish", "French", "Italian"};
        auto& l = object.AddComponent<Language>();
        // The picked index is dropped here, as SetLanguage takes no argument and works from the
        // dropdown's current selection.
        d.onChange.Add(l, [](Language* language, int) { language->SetLanguage(); });
        return d;
    }
    TextLabel& AddLabel(const std::string& name, const Texts& t) {
        SceneObject& object = MakeObject(name);
        // The starting text is none of the translations, so a label that nothing has written to
        // can be told apart.
        auto& label = object.AddComponent<TextLabel>("as built");
        auto& change = object.AddComponent<TextChange>();
        change.textToTranslate = label;
        change.textEnglish = t.en;
        change.textPortuguese = t.pt;
        change.textSpanish = t.es;
        change.textFrench = t.fr;
        change.textItalian = t.it;
        return label;
    }
    Language& LanguageOf(Dropdown& d) { return d.Owner().RequireComponent<Language>(); }
};

TEST_F(LanguageTest, StartShowsTheFilesLanguageInTheDropdownAndTheLabels) {
    // SelectedLanguage is 1 while "es" is entry 2. The expected index of 2 shows that the code in
    // Language decides, not the number.
    WriteSettings(R"({"WatchedTutorial":1,"Language":"es","SelectedLanguage":1})");
    auto& dropdown = AddDropdown();
    auto& title = AddLabel("Title", kTitle);
    auto& close = AddLabel("Close", kClose);
    StepFrames(1);
    EXPECT_EQ(dropdown.SelectedIndex(), 2);
    EXPECT_EQ(LanguageOf(dropdown).DefaultLanguage(), "es");
    EXPECT_EQ(LanguagePref(), "es") << "a missing preference is set from the file";
    EXPECT_EQ(title.text, "Título ES");
    EXPECT_EQ(close.text, "Cerrar");
    EXPECT_TRUE(log().Messages(LogLevel::Warning).empty());
}

TEST_F(LanguageTest, EachCodeChoosesItsOwnText) {
    auto& label = AddLabel("Title", kTitle);
    const std::pair<const char*, const char*> cases[] = {
        {"en", "Title"}, {"pt", "Título"}, {"es", "Título ES"}, {"fr", "Titre"}, {"it", "Titolo"}};
    // The same label goes through all the codes, so each new file has to replace the text left by
    // the one before within a single frame.
    for (const auto& [code, text] : cases) {
        WriteSettings(ToCompactText(SettingsFile::LanguageOnlyObject(code)));
        StepFrames(1);
        EXPECT_EQ(label.text, text) << code;
    }
}

TEST_F(LanguageTest, AnExistingPreferenceIsKeptAndTheDropdownFollowsTheFile) {
    // With "it" in the preference and "es" in the file, each check below shows which of the two
    // its value comes from.
    prefs_.SetString("Language", "it");
    WriteSettings(R"({"WatchedTutorial":0,"Language":"es","SelectedLanguage":1})");
    auto& dropdown = AddDropdown();
    auto& title = AddLabel("Title", kTitle);
    StepFrames(1);
    EXPECT_EQ(LanguagePref(), "it");
    EXPECT_EQ(dropdown.SelectedIndex(), 2);
    EXPECT_EQ(title.text, "Título ES") << "labels follow the file, not the preference";
}

TEST_F(LanguageTest, PickingAnEntryRewritesTheFileAndTheLabelsFollowNextFrame) {
    WriteSettings(R"({"WatchedTutorial":1,"Language":"es","SelectedLanguage":1})");
    auto& dropdown = AddDropdown();
    auto& title = AddLabel("Title", kTitle);
    auto& close = AddLabel("Close", kClose);
    StepFrames(1);
    // The pick runs in the input phase, before the labels' frame step.
    engine().QueueInput([&] { EXPECT_TRUE(dropdown.Pick(3)); });
    StepFrames(1);
    EXPECT_EQ(LanguagePref(), "fr");
    // A pick writes an object with the language alone, so WatchedTutorial and SelectedLanguage are
    // gone from the file afterwards.
    EXPECT_EQ(ReadSettings(), R"({"Language":"fr"})");
    EXPECT_EQ(title.text, "Titre");
    EXPECT_EQ(close.text, "Fermer");
}

// The labels share one read of the file, made again only when the file changes: a write
// by someone else is seen at the next frame, and a write by the app in the frame is seen
// by every label that runs after it, also by one that already read the file when it
// started earlier in the same frame.
TEST_F(LanguageTest, LabelsShareOneReadAndNeverMissAWrite) {
    WriteSettings(R"({"WatchedTutorial":1,"Language":"es","SelectedLanguage":1})");
    auto& dropdown = AddDropdown();
    std::vector<TextLabel*> labels;
    // With twenty labels, a read for each label would show up as 20 where 1 is expected.
    for (int i = 0; i < 20; ++i) {
        labels.push_back(&AddLabel("Label" + std::to_string(i), kClose));
    }
    StepFrames(1);
    auto& shared = SettingsFrameRead::Of(engine());
    // Reads are counted from here, because starting the dropdown and the labels has already read
    // the file.
    const uint64_t before = shared.Reads();
    StepFrames(10);
    EXPECT_EQ(shared.Reads() - before, 0u) << "an unchanged file is not read again";
    WriteSettings(R"({"WatchedTutorial":1,"Language":"it","SelectedLanguage":1})");
    // The first of the two frames reads the changed file; the second has to find it unchanged, so
    // the count stays at 1.
    StepFrames(2);
    EXPECT_EQ(shared.Reads() - before, 1u) << "one read for the change, not one per label";
    EXPECT_EQ(labels.back()->text, "Chiudi");

    auto& late = AddLabel("Late", kClose);  // starts (and reads) before the input phase
    engine().QueueInput([&] { dropdown.Pick(3); });
    StepFrames(1);
    EXPECT_EQ(late.text, "Fermer");
    for (const TextLabel* label : labels) {
        EXPECT_EQ(label->text, "Fermer");
    }
}

TEST_F(LanguageTest, UnknownLanguageLeavesLabelsAndNamesNoEntry) {
    // Four ways to name no known language: a code outside the five, a known code in capitals, no
    // Language member, and a number in place of text.
    for (const char* file :
         {R"({"Language":"de"})", R"({"Language":"EN"})",
          R"({"WatchedTutorial":1,"SelectedLanguage":1})", R"({"Language":3})"}) {
        // The objects of the previous round go before the file is rewritten, so each round checks
        // new ones that still hold their built text.
        root().DestroyChildren();
        StepFrames(1);
        // With a stored preference an unknown language sets the selection to -1. The next test has
        // no preference, and there the selection stays at 0.
        prefs_.SetString("Language", "pt");
        WriteSettings(file);
        auto& dropdown = AddDropdown();
        auto& title = AddLabel("Title", kTitle);
        StepFrames(2);
        EXPECT_EQ(title.text, "as built") << file;
        EXPECT_EQ(dropdown.SelectedIndex(), -1) << file;
        EXPECT_EQ(dropdown.SelectedText(), "") << file;
    }
}

TEST_F(LanguageTest, EmptyLanguageIsNotStoredAsThePreference) {
    WriteSettings(R"({"WatchedTutorial":1,"SelectedLanguage":1})");
    auto& dropdown = AddDropdown();
    StepFrames(1);
    // Storing an empty text would create the key, and later starts would then keep it as an
    // existing preference instead of filling it from the file.
    EXPECT_FALSE(prefs_.HasKey("Language"));
    EXPECT_EQ(dropdown.SelectedIndex(), 0) << "without a preference the selection is not set";
}

TEST_F(LanguageTest, SelectionThatNamesNoLanguageSavesNothing) {
    WriteSettings(R"({"Language":"de"})");
    prefs_.SetString("Language", "pt");
    auto& dropdown = AddDropdown();
    StepFrames(1);
    // The rest depends on this: with a valid selection SetLanguage would have a code to save.
    ASSERT_EQ(dropdown.SelectedIndex(), -1);
    // SetLanguage is called directly, since picking an entry would first make the selection valid.
    engine().QueueInput([&] { LanguageOf(dropdown).SetLanguage(); });
    StepFrames(1);
    EXPECT_EQ(ReadSettings(), R"({"Language":"de"})");
    EXPECT_EQ(LanguagePref(), "pt");
    EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());
}

TEST_F(LanguageTest, WithoutAFileEverythingKeepsWhatItHasUntilTheFileAppears) {
    auto& dropdown = AddDropdown();
    // Moved away from 0, where a dropdown begins, so that a start which resets the selection would
    // be noticed.
    dropdown.SetSelectedIndex(4);
    auto& title = AddLabel("Title", kTitle);
    StepFrames(3);
    EXPECT_EQ(dropdown.SelectedIndex(), 4);
    EXPECT_FALSE(prefs_.HasKey("Language"));
    EXPECT_EQ(title.text, "as built");
    EXPECT_EQ(log().Messages(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(log().Messages(LogLevel::Error).empty());

    // The label picks up the new file without being created again, so a failed start does not stop
    // it from following.
    WriteSettings(R"({"Language":"pt"})");
    StepFrames(1);
    EXPECT_EQ(title.text, "Título");

    // The user's pick works even though the start found no file.
    engine().QueueInput([&] { dropdown.Pick(0); });
    StepFrames(1);
    EXPECT_EQ(ReadSettings(), R"({"Language":"en"})");
    EXPECT_EQ(title.text, "Title");
}

TEST_F(LanguageTest, BrokenFileIsReportedOnceAndLabelsKeepTheirText) {
    // The closing brace is missing, so the text does not parse although it names a known language.
    WriteSettings(R"({"Language":"fr")");
    auto& title = AddLabel("Title", kTitle);
    auto& dropdown = AddDropdown();
    StepFrames(5);
    EXPECT_EQ(title.text, "as built");
    EXPECT_EQ(dropdown.SelectedIndex(), 0);
    // The broken file is moved aside when it is first read. In the later frames it is merely
    // absent, which is why five frames give one error.
    EXPECT_EQ(files_.ReadText(BrokenPath()), R"({"Language":"fr")");
    EXPECT_EQ(log().Messages(LogLevel::Error).size(), 1u) << "not one error per frame";
}

// Labels are told of a new reading instead of looking every frame: only the shown ones
// follow the file, and a label shown again takes the language that changed meanwhile.
TEST_F(LanguageTest, OnlyShownLabelsFollowAndAShownAgainLabelCatchesUp) {
    WriteSettings(R"({"WatchedTutorial":1,"Language":"es","SelectedLanguage":1})");
    auto& title = AddLabel("Title", kTitle);
    auto& close = AddLabel("Close", kClose);
    auto& gone = AddLabel("Gone", kClose);
    StepFrames(1);
    auto& shared = SettingsFrameRead::Of(engine());
    // Each shown label is one follower. Hiding one and destroying another takes the count from 3
    // to 1, and showing the hidden one again brings it to 2.
    EXPECT_EQ(shared.FollowerCount(), 3u);

    title.Owner().Hide();
    gone.Owner().Destroy();
    StepFrames(1);
    EXPECT_EQ(shared.FollowerCount(), 1u);

    WriteSettings(R"({"WatchedTutorial":1,"Language":"it","SelectedLanguage":1})");
    StepFrames(1);
    EXPECT_EQ(close.text, "Chiudi");
    EXPECT_EQ(title.text, "Título ES") << "a hidden label is left alone";
    // No frame runs between this call and the check after it: the label catches up while it is
    // being shown.
    title.Owner().Show();
    EXPECT_EQ(title.text, "Titolo");
    EXPECT_EQ(shared.FollowerCount(), 2u);
}

}  // namespace
}  // namespace wf
