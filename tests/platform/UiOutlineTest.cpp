#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiOutline.h"
#include "platform/UiRect.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;
using Kind = UiOutline::Kind;

// A small screen of each kind: a title, a labelled control, an icon control, a dropdown
// with a caption, and a scrolling list of two entries with a text and a control each.
class UiOutlineTest : public SceneFixture {
  protected:
    UiOutlineTest() : canvas_(MakeObject("Canvas")) {
        UiRect::Fill(canvas_);
        Label(canvas_, "Title", "<b>Stories</b> <color=#ff0000>near</color> you");
        SceneObject& help = canvas_.AddChild("Help");
        UiRect::TopLeft(help, {0, 80}, {200, 60});
        help.AddComponent<Button>();
        Label(help, "Label", "How it works");
        SceneObject& photo = canvas_.AddChild("Photo");
        UiRect::TopLeft(photo, {300, 80}, {60, 60});
        photo.AddComponent<Button>();
        auto icon = std::make_shared<Picture>();
        icon->name = "Camera";
        photo.AddChild("Icon").AddComponent<ImageWidget>().picture = icon;
        SceneObject& language = canvas_.AddChild("Language");
        UiRect::TopLeft(language, {400, 80}, {200, 60});
        language.AddComponent<Dropdown>().options = {"English", "Français"};
        Label(language, "Caption", "Narration");

        SceneObject& stories = canvas_.AddChild("Stories");
        UiRect& column = UiRect::Place(stories, {0, 0}, {1, 0}, {0, 0}, {0, 800});
        column.childLayout = UiRect::ChildLayout::Column;
        column.scrollable = true;
        for (const char* id : {"A", "B"}) {
            SceneObject& card = stories.AddChild(id);
            UiRect::Stacked(card, 200);
            Label(card, "Name", std::string("Story ") + id);
            SceneObject& open = card.AddChild("Open");
            UiRect::TopLeft(open, {10, 100}, {200, 80});
            open.AddComponent<Button>();
            Label(open, "Label", "Open");
        }
    }

    static void Label(SceneObject& parent, const std::string& name, const std::string& text) {
        SceneObject& o = parent.AddChild(name);
        o.AddComponent<TextLabel>(text, true);
    }

    std::vector<UiOutline::Item> Outline() {
        StepFrames(1);
        layout_.Compute(engine(), {720, 1280});
        return UiOutline::Of(layout_);
    }

    // "kind path text parent" per item, for whole-outline comparisons.
    static std::vector<std::string> Lines(const std::vector<UiOutline::Item>& items) {
        static const char* const kKinds[] = {"button", "dropdown", "text", "list", "entry"};
        std::vector<std::string> lines;
        for (const auto& item : items) {
            lines.push_back(std::string(kKinds[static_cast<int>(item.kind)]) + " " +
                            item.object->Path() + " \"" + item.text + "\" " +
                            std::to_string(item.parent));
        }
        return lines;
    }

    SceneObject& canvas_;
    UiLayout layout_;
};

TEST_F(UiOutlineTest, ControlsAreNamedByTheirLabelsAndListsHoldTheirEntries) {
    const auto items = Outline();
    EXPECT_EQ(Lines(items), (std::vector<std::string>{
                                "text Canvas/Title \"Stories near you\" -1",
                                "button Canvas/Help \"How it works\" -1",
                                "button Canvas/Photo \"\" -1",
                                "dropdown Canvas/Language \"Narration\" -1",
                                "list Canvas/Stories \"\" -1",
                                "entry Canvas/Stories/A \"\" 4",
                                "text Canvas/Stories/A/Name \"Story A\" 5",
                                "button Canvas/Stories/A/Open \"Open\" 5",
                                "entry Canvas/Stories/B \"\" 4",
                                "text Canvas/Stories/B/Name \"Story B\" 8",
                                "button Canvas/Stories/B/Open \"Open\" 8",
                            }));
    ASSERT_TRUE(items[2].icon);
    EXPECT_EQ(items[2].icon->name, "Camera");
    EXPECT_EQ(items[3].dropdown->options.size(), 2u);
}

// What a press cannot reach is not offered to the reader either: a modal panel hides the
// controls and texts under it; a control turned off or faded out is not there.
TEST_F(UiOutlineTest, WhatIsCoveredOrOffIsLeftOut) {
    SceneObject& panel = canvas_.AddChild("Panel");
    UiRect& sheet = UiRect::Place(panel, {0, 0.5f}, {1, 1});
    sheet.background = {0, 0, 0, 1};
    sheet.sortOrder = 10;
    SceneObject& close = panel.AddChild("Close");
    UiRect::TopLeft(close, {0, 300}, {200, 60});
    close.AddComponent<Button>();
    Label(close, "Label", "Close");
    canvas_.FindChild("Stories")
        ->FindChild("B")
        ->FindChild("Open")
        ->GetComponent<Button>()
        ->interactable = false;
    canvas_.FindChild("Stories")
        ->FindChild("A")
        ->FindChild("Name")
        ->GetComponent<TextLabel>()
        ->SetOpacity(0.0f);
    EXPECT_EQ(Lines(Outline()), (std::vector<std::string>{
                                    "list Canvas/Stories \"\" -1",
                                    "entry Canvas/Stories/A \"\" 0",
                                    "button Canvas/Stories/A/Open \"Open\" 1",
                                    "entry Canvas/Stories/B \"\" 0",
                                    "text Canvas/Stories/B/Name \"Story B\" 3",
                                    "button Canvas/Panel/Close \"Close\" -1",
                                }));
    // An entry with nothing left in it goes, and so does a list left empty.
    canvas_.FindChild("Stories")->FindChild("A")->FindChild("Open")->Hide();
    canvas_.FindChild("Stories")->FindChild("B")->Hide();
    EXPECT_EQ(Lines(Outline()),
              (std::vector<std::string>{"button Canvas/Panel/Close \"Close\" -1"}));
}

// A list that holds only some of its rows (the others keep their room before and after
// them): the rows it holds are mirrored even where they do not show, each with its place
// in the whole list; a plain list's rows out of sight are not laid out, so not mirrored.
TEST_F(UiOutlineTest, AListOfRowsMirrorsTheRowsItHoldsWithTheirPlace) {
    SceneObject& stories = *canvas_.FindChild("Stories");
    for (const char* id : {"C", "D", "E"}) {
        SceneObject& card = stories.AddChild(id);
        UiRect::Stacked(card, 200);
        Label(card, "Name", std::string("Story ") + id);
    }
    const auto entries = [this] {
        std::vector<std::string> out;
        for (const auto& item : Outline()) {
            if (item.kind == Kind::ListEntry) {
                out.push_back(item.object->Name() + (item.cut ? " cut " : " ") +
                              std::to_string(item.posInSet) + "/" + std::to_string(item.setSize));
            }
        }
        return out;
    };
    // The list shows 800 of its 1000 pixels: E lies below.
    EXPECT_EQ(entries(), (std::vector<std::string>{"A 0/0", "B 0/0", "C 0/0", "D 0/0"}));

    auto& rows = *stories.GetComponent<UiRect>();
    rows.rowCount = 500;
    rows.firstRow = 40;
    rows.spaceBefore = 40 * 200;
    rows.spaceAfter = 455 * 200;
    rows.scroll = 40 * 200 - 400;  // two rows' room above A shows
    EXPECT_EQ(entries(), (std::vector<std::string>{"A 41/500", "B 42/500", "C cut 43/500",
                                                   "D cut 44/500", "E cut 45/500"}));
    // The scrolling reaches the end of all the rows, not of those held.
    layout_.ScrollBy(rows, 1e9f);
    EXPECT_EQ(rows.scroll, 500 * 200 - 800);
}

TEST(UiOutlinePlainText, OnlyTheRendererTagsAreRemoved) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"<b>bold</b> and <i>it</i>", "bold and it"},
        {"<color=#12ab34>green</color>", "green"},
        {"a < b > c", "a < b > c"},
        {"<unknown>kept</unknown>", "<unknown>kept</unknown>"},
        {"cut <b", "cut <b"},
        {"", ""},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(UiOutline::PlainText(text), plain) << text;
    }
}

}  // namespace
}  // namespace wf
