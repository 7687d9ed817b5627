#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "render/FontLibrary.h"
#include "render/TextLayout.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

class UiLayoutTest : public SceneFixture {
  protected:
    UiLayoutTest() : canvas_(MakeObject("Canvas")) {}
    const UiBox& Box(SceneObject& o) {
        const UiLayout::Node* n = layout_.Find(&o);
        EXPECT_NE(n, nullptr) << o.Name();
        static const UiBox none;
        return n != nullptr ? n->box : none;
    }
    void Lay(glm::vec2 screen = {720, 1280}) {
        StepFrames(1);
        layout_.Compute(engine(), screen);
    }
    Button& AddButton(SceneObject& parent, const std::string& name) {
        SceneObject& o = parent.AddChild(name);
        o.AddChild("Label").AddComponent<TextLabel>(name);
        return o.AddComponent<Button>();
    }

    SceneObject& canvas_;
    UiLayout layout_;
};

// Anchors stretch with the screen and offsets scale with its shorter side.
TEST_F(UiLayoutTest, RectsFollowAnchorsAndScaleWithTheScreen) {
    SceneObject& bar = canvas_.AddChild("Bar");
    bar.AddComponent<ImageWidget>();
    UiRect::Row(bar, 100, 50, 20);  // 100 below the top, 50 high, 20 in from each side
    struct Case {
        glm::vec2 screen;
        UiBox expected;
    };
    for (const Case& c : {Case{{720, 1280}, {{20, 1130}, {700, 1180}}},
                          Case{{1440, 2560}, {{40, 2260}, {1400, 2360}}},
                          Case{{720, 640}, {{10, 565}, {710, 590}}}}) {
        Lay(c.screen);
        const UiBox& b = Box(bar);
        EXPECT_EQ(b.min, c.expected.min) << c.screen.x << "x" << c.screen.y;
        EXPECT_EQ(b.max, c.expected.max) << c.screen.x << "x" << c.screen.y;
    }
}

// Elements without a rect are stacked top down without overlapping; a control's label
// fills the control; objects without anything to show take no room.
TEST_F(UiLayoutTest, ElementsWithoutRectsAreStackedAndLabelsFillTheirControl) {
    canvas_.AddChild("Logic");  // no widget: no room
    SceneObject& title = canvas_.AddChild("Title");
    title.AddComponent<TextLabel>("Title");
    Button& button = AddButton(canvas_, "Go");
    SceneObject& dropdown = canvas_.AddChild("Dropdown");
    dropdown.AddComponent<Dropdown>().options = {"a"};
    Lay();
    EXPECT_EQ(layout_.Find(canvas_.FindChild("Logic")), nullptr);
    const UiBox t = Box(title);
    const UiBox b = Box(button.Owner());
    const UiBox d = Box(dropdown);
    EXPECT_GT(t.Height(), 0.0f);
    EXPECT_LE(b.max.y, t.min.y);
    EXPECT_LE(d.max.y, b.min.y);
    EXPECT_GT(d.min.y, 0.0f);
    const UiBox label = Box(*button.Owner().FindChild("Label"));
    EXPECT_EQ(label.min, b.min);
    EXPECT_EQ(label.max, b.max);
}

TEST_F(UiLayoutTest, HitTestFindsTheTopmostControlAndPanelsBlockWhatIsBehind) {
    Button& back = AddButton(canvas_, "Back");
    UiRect::Fill(back.Owner());
    Button& off = AddButton(canvas_, "Off");
    off.interactable = false;
    UiRect::Place(off.Owner(), {0, 0}, {0, 0}, {0, 0}, {100, 100});
    SceneObject& panel = canvas_.AddChild("Panel");
    UiRect& panelRect = UiRect::Place(panel, {0, 1}, {1, 1}, {0, -300}, {0, 0});
    panelRect.background = {0, 0, 0, 1};
    Button& inPanel = AddButton(panel, "Inner");
    UiRect::TopLeft(inPanel.Owner(), {10, 10}, {100, 100});
    Lay();

    struct Case {
        glm::vec2 at;
        UiLayout::HitKind kind;
        SceneObject* object;
    };
    for (const Case& c : {Case{{360, 640}, UiLayout::HitKind::Button, &back.Owner()},
                          Case{{50, 50}, UiLayout::HitKind::Blocked, &off.Owner()},
                          Case{{360, 1100}, UiLayout::HitKind::Blocked, &panel},
                          Case{{50, 1220}, UiLayout::HitKind::Button, &inPanel.Owner()}}) {
        const UiLayout::Hit hit = layout_.HitTest(c.at);
        EXPECT_EQ(hit.kind, c.kind) << c.at.x << "," << c.at.y;
        EXPECT_EQ(hit.object, c.object) << c.at.x << "," << c.at.y;
    }
    // A hidden panel neither draws nor blocks.
    panel.Hide();
    Lay();
    EXPECT_EQ(layout_.HitTest({360, 1100}).object, &back.Owner());
}

// A panel with a higher sort order is over a sibling added after it.
TEST_F(UiLayoutTest, SortOrderPutsAModalPanelOverLaterSiblings) {
    SceneObject& modal = canvas_.AddChild("Modal");
    UiRect& m = UiRect::Fill(modal);
    m.background = {0, 0, 0, 1};
    m.sortOrder = 10;
    Button& later = AddButton(canvas_, "Later");
    UiRect::Fill(later.Owner());
    Lay();
    EXPECT_EQ(layout_.HitTest({360, 640}).object, &modal);
    EXPECT_EQ(layout_.Nodes().back().object->Name(), "Modal");
}

TEST_F(UiLayoutTest, OpenDropdownListsItsEntriesAndTheyAreHitFirst) {
    SceneObject& low = canvas_.AddChild("Low");
    auto& lowDropdown = low.AddComponent<Dropdown>();
    lowDropdown.options = {"a", "b", "c"};
    UiRect::Place(low, {0, 0}, {1, 0}, {0, 20}, {0, 100});
    SceneObject& high = canvas_.AddChild("High");
    auto& highDropdown = high.AddComponent<Dropdown>();
    highDropdown.options = {"x", "y"};
    UiRect::Row(high, 0, 80);
    Lay();
    EXPECT_EQ(layout_.HitTest({360, 60}).kind, UiLayout::HitKind::Dropdown);

    // No room below the low one: its entries open upwards, in order.
    layout_.OpenDropdown(lowDropdown);
    auto entries = layout_.DropdownEntries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].min.y, 100.0f);
    EXPECT_EQ(entries[2].max.y, 340.0f);
    const UiLayout::Hit hit = layout_.HitTest({360, 250});
    EXPECT_EQ(hit.kind, UiLayout::HitKind::DropdownEntry);
    EXPECT_EQ(hit.entry, 1);

    layout_.OpenDropdown(highDropdown);
    entries = layout_.DropdownEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].max.y, 1200.0f);  // below it
    // A dropdown that went away closes its list.
    high.Hide();
    Lay();
    EXPECT_EQ(layout_.OpenedDropdown(), nullptr);
    EXPECT_TRUE(layout_.DropdownEntries().empty());
}

// A scrolling column of columns: the inner ones fit their cards, and scrolling stays
// between the top and the end of the content.
TEST_F(UiLayoutTest, ColumnsStackTheirChildrenAndScrollWithinThem) {
    SceneObject& list = canvas_.AddChild("List");
    UiRect& outer = UiRect::Place(list, {0, 0}, {1, 1}, {0, 0}, {0, -280});  // 1000 high
    outer.childLayout = UiRect::ChildLayout::Column;
    outer.scrollable = true;
    outer.spacing = 10;
    for (const char* group : {"A", "B"}) {
        SceneObject& g = list.AddChild(group);
        UiRect& inner = UiRect::Stacked(g, 0);
        inner.childLayout = UiRect::ChildLayout::Column;
        inner.fitContent = true;
        inner.spacing = 20;
        for (int i = 0; i < 3; ++i) {
            SceneObject& card = g.AddChild("Card" + std::to_string(i));
            card.AddComponent<ImageWidget>();
            UiRect::Stacked(card, 200);
        }
    }
    Lay();
    SceneObject& a = *list.FindChild("A");
    SceneObject& b = *list.FindChild("B");
    EXPECT_EQ(Box(a).Height(), 640.0f);  // three cards of 200 and two gaps of 20
    EXPECT_EQ(Box(a).max.y, 1000.0f);
    EXPECT_EQ(Box(b).max.y, 1000.0f - 650.0f);
    EXPECT_EQ(Box(a.Child(1)).max.y, 1000.0f - 220.0f);
    EXPECT_EQ(layout_.ScrollerAt({360, 500}), &outer);
    EXPECT_EQ(layout_.ScrollerAt({360, 1100}), nullptr);

    layout_.ScrollBy(outer, 100);
    EXPECT_EQ(outer.scroll, 100.0f);
    layout_.ScrollBy(outer, 1e6f);
    EXPECT_EQ(outer.scroll, 1290.0f - 1000.0f);  // content 640 + 10 + 640
    layout_.ScrollBy(outer, -1e6f);
    EXPECT_EQ(outer.scroll, 0.0f);
    outer.scroll = 100;
    Lay();
    EXPECT_EQ(Box(a).max.y, 1100.0f);
    // What scrolled out of the column is cut at its edge.
    EXPECT_EQ(layout_.Find(&a)->clip.max.y, 1000.0f);
}

// A long list in a scrolling panel, with a row after it: the rows that lie wholly outside
// the panel get no rectangle and their elements are not laid out, so the layout holds as
// many nodes for 1000 rows as for 10; the list is still measured whole (the row after it
// and the scroll's end are where every row's height puts them).
TEST_F(UiLayoutTest, RowsOutsideAScrollingColumnAreNotLaidOut) {
    for (const int rows : {10, 1000}) {
        SCOPED_TRACE(std::to_string(rows) + " rows");
        SceneObject& panel = canvas_.AddChild("Panel" + std::to_string(rows));
        UiRect& outer = UiRect::Place(panel, {0, 0}, {1, 1}, {0, 0}, {0, -280});  // 1000 high
        outer.childLayout = UiRect::ChildLayout::Column;
        outer.scrollable = true;
        outer.spacing = 10;
        SceneObject& list = panel.AddChild("List");
        UiRect& inner = UiRect::Stacked(list, 0);
        inner.childLayout = UiRect::ChildLayout::Column;
        inner.fitContent = true;
        inner.spacing = 20;
        for (int i = 0; i < rows; ++i) {
            SceneObject& card = list.AddChild("Card" + std::to_string(i));
            UiRect::Stacked(card, 180);
            SceneObject& name = card.AddChild("Name");
            name.AddComponent<TextLabel>("Story");
            UiRect::TopLeft(name, {10, 10}, {300, 40});
        }
        SceneObject& after = panel.AddChild("After");
        after.AddComponent<ImageWidget>();
        UiRect::Stacked(after, 100);
        Lay();
        const float listHeight = static_cast<float>(rows) * 200.0f - 20.0f;
        EXPECT_EQ(Box(list).Height(), listHeight);
        // Rows 0 to 4 show (each 180 high and 20 apart, from the top at 1000).
        EXPECT_EQ(Box(list.Child(4)).max.y, 200.0f);
        EXPECT_NE(layout_.Find(list.Child(4).FindChild("Name")), nullptr);
        EXPECT_EQ(layout_.Find(&list.Child(5)), nullptr);
        EXPECT_EQ(layout_.Find(list.Child(5).FindChild("Name")), nullptr);
        const size_t shown = std::min<size_t>(static_cast<size_t>(rows), 5);
        // The canvas, the panel, the list, and each shown row with its name.
        EXPECT_EQ(layout_.Nodes().size(), 3 + 2 * shown);

        layout_.ScrollBy(outer, 1e6f);
        EXPECT_EQ(outer.scroll, listHeight + 10.0f + 100.0f - 1000.0f);
        Lay();
        EXPECT_EQ(Box(after).min.y, 0.0f);
        EXPECT_EQ(Box(list.Child(static_cast<size_t>(rows) - 1)).min.y, 110.0f);
        EXPECT_EQ(layout_.Find(&list.Child(0)), nullptr);
        panel.Hide();
    }
}

// A row that takes its children's height without stacking them itself is measured as a
// column would stack them, wherever it lies in the column.
TEST_F(UiLayoutTest, AFittedRowThatIsNoColumnTakesItsChildrensHeight) {
    SceneObject& panel = canvas_.AddChild("Panel");
    UiRect& outer = UiRect::Place(panel, {0, 0}, {1, 1}, {0, 0}, {0, -280});  // 1000 high
    outer.childLayout = UiRect::ChildLayout::Column;
    outer.scrollable = true;
    SceneObject& group = panel.AddChild("Group");
    UiRect::Stacked(group, 0).fitContent = true;
    for (const char* name : {"A", "B"}) {
        SceneObject& o = group.AddChild(name);
        o.AddComponent<ImageWidget>();
        UiRect::Stacked(o, 100);
    }
    SceneObject& after = panel.AddChild("After");
    after.AddComponent<ImageWidget>();
    UiRect::Stacked(after, 50);
    Lay();
    EXPECT_EQ(Box(group).Height(), 200.0f);
    EXPECT_EQ(Box(after).max.y, 800.0f);
}

TEST_F(UiLayoutTest, LocalScaleShrinksTowardsThePivot) {
    SceneObject& bar = canvas_.AddChild("Bar");
    bar.AddComponent<ImageWidget>();
    UiRect::Place(bar, {0, 0}, {0, 0}, {100, 100}, {500, 140}).pivot = {0.0f, 0.5f};
    bar.SetLocalScale({0.25f, 0.9f, 1.0f});
    Lay();
    EXPECT_EQ(Box(bar).min.x, 100.0f);
    EXPECT_EQ(Box(bar).max.x, 200.0f);
    EXPECT_NEAR(Box(bar).Height(), 36.0f, 1e-4);
}

// With a CSS unit a reference pixel is half a CSS pixel on any screen (a landscape screen
// does not shrink the interface), the roots keep to the safe area, and small controls grow
// about their middle to 44 CSS pixels, kept inside the safe area, while a plain label does
// not; text is at least 12 CSS pixels. Without one nothing of this applies.
TEST_F(UiLayoutTest, ACssUnitFixesTheScaleKeepsToTheSafeAreaAndGrowsSmallControls) {
    Button& small = AddButton(canvas_, "Small");
    UiRect::Place(small.Owner(), {0, 1}, {0, 1}, {0, -40}, {60, 0});  // top left, 60 × 40
    SceneObject& caption = canvas_.AddChild("Caption");
    caption.AddComponent<TextLabel>("caption");
    UiRect::Place(caption, {1, 0}, {1, 0}, {-60, 0}, {0, 40});
    struct Case {
        float unit;
        UiLayout::Insets insets;
        glm::vec2 screen;
        UiBox small, caption;
        float font20;  // screen pixels of text of 20 reference pixels
    };
    const Case cases[] = {
        // The desktop: no unit, the reference screen scaled to fit, no insets.
        {0.0f, {47, 0, 34, 0}, {720, 1280}, {{0, 1240}, {60, 1280}}, {{660, 0}, {720, 40}}, 20},
        {0.0f, {}, {1440, 640}, {{0, 620}, {30, 640}}, {{1410, 0}, {1440, 20}}, 10},
        // A 390 × 844 phone at 3: the notch and home bar inset the roots; the control
        // grows to 132 × 132 device pixels and stays below the notch, at the left edge.
        {3.0f, {47, 0, 34, 0}, {1170, 2532}, {{0, 2259}, {132, 2391}}, {{1080, 102}, {1170, 162}}, 36},
        // Landscape at 3: the same sizes, not a share of the shorter side.
        {3.0f, {0, 47, 21, 47}, {2532, 1170}, {{141, 1038}, {273, 1170}}, {{2301, 63}, {2391, 123}}, 36},
    };
    for (const Case& c : cases) {
        layout_.SetCssUnit(c.unit, c.insets);
        Lay(c.screen);
        const std::string what = std::to_string(c.unit) + " " + std::to_string(c.screen.x);
        EXPECT_EQ(Box(small.Owner()).min, c.small.min) << what;
        EXPECT_EQ(Box(small.Owner()).max, c.small.max) << what;
        EXPECT_EQ(Box(caption).min, c.caption.min) << what;
        EXPECT_EQ(Box(caption).max, c.caption.max) << what;
        EXPECT_FLOAT_EQ(layout_.FontPixels(20.0f), c.font20) << what;
        // The grown control is hit where it has grown to.
        const UiBox b = Box(small.Owner());
        EXPECT_EQ(layout_.HitTest(b.max - 1.0f).object, &small.Owner()) << what;
    }
}

// An element's CSS offsets hold where the unit is the CSS pixel, in a free place and as a
// column's row height alike, and the reference offsets everywhere else; the engine learns
// where the interface lay (its scale, safe area and unit) from each layout.
TEST_F(UiLayoutTest, CssOffsetsHoldOnlyWhereTheUnitIsTheCssPixel) {
    SceneObject& label = canvas_.AddChild("Label");
    label.AddComponent<TextLabel>("label");
    UiRect::Place(label, {0, 1}, {0, 1}, {0, -40}, {100, 0}).OnPhone({0, -80}, {100, -20});
    SceneObject& column = canvas_.AddChild("Column");
    UiRect& rect = UiRect::Fill(column);
    rect.childLayout = UiRect::ChildLayout::Column;
    for (const char* name : {"A", "B"}) {
        SceneObject& row = column.AddChild(name);
        row.AddComponent<TextLabel>(name);
        UiRect::Stacked(row, 40).OnPhone({0, -100}, {0, 0});
    }
    struct Case {
        float unit;
        UiBox label;
        float secondRowTop;  // from the screen's top
        UiScreen screen;
    };
    const Case cases[] = {
        {0.0f, {{0, 1240}, {100, 1280}}, 40, {1.0f, {0, 0}, {720, 1280}, false}},
        {2.0f, {{0, 1200}, {100, 1260}}, 100, {1.0f, {0, 0}, {720, 1280}, true}},
        {4.0f, {{0, 1120}, {200, 1240}}, 200, {2.0f, {0, 0}, {720, 1280}, true}},
    };
    for (const Case& c : cases) {
        layout_.SetCssUnit(c.unit, {});
        Lay();
        EXPECT_EQ(Box(label).min, c.label.min) << c.unit;
        EXPECT_EQ(Box(label).max, c.label.max) << c.unit;
        EXPECT_EQ(1280.0f - Box(*column.FindChild("B")).max.y, c.secondRowTop) << c.unit;
        const UiScreen& ui = engine().Interface();
        EXPECT_EQ(ui.scale, c.screen.scale) << c.unit;
        EXPECT_EQ(ui.safeMax, c.screen.safeMax) << c.unit;
        EXPECT_EQ(ui.cssUnit, c.screen.cssUnit) << c.unit;
    }
    // A new place drops the CSS one it replaces.
    UiRect::Place(label, {0, 1}, {0, 1}, {0, -10}, {10, 0});
    layout_.SetCssUnit(2.0f, {});
    Lay();
    EXPECT_EQ(Box(label).max, glm::vec2(10, 1280));
}

// A unit or insets that make no sense are not taken: no unit, and no inset beyond 40% of
// the screen, so the interface never vanishes.
TEST_F(UiLayoutTest, BadUnitsAndInsetsAreRefused) {
    SceneObject& panel = canvas_.AddChild("Panel");
    panel.AddComponent<ImageWidget>();
    UiRect::Fill(panel);
    for (float unit : {-1.0f, std::nanf(""), 1e9f}) {
        layout_.SetCssUnit(unit, {10, 10, 10, 10});
        Lay({720, 1280});
        EXPECT_EQ(Box(panel).min, glm::vec2(0, 0)) << unit;
        EXPECT_EQ(Box(panel).max, glm::vec2(720, 1280)) << unit;
    }
    layout_.SetCssUnit(2.0f, {1e6f, std::nanf(""), -5.0f, 5000.0f});
    Lay({1000, 1000});
    EXPECT_EQ(Box(panel).min, glm::vec2(400, 0));
    EXPECT_EQ(Box(panel).max, glm::vec2(1000, 600));
}

TEST(TextLayoutTest, RichTextTagsChangeTheStyleAndOthersStayText) {
    struct Case {
        const char* text;
        bool rich;
        std::vector<std::pair<std::string, int>> runs;  // text, 1 bold + 2 italic + 4 coloured
    };
    const std::vector<Case> cases = {
        {"<b>a</b>", false, {{"<b>a</b>", 0}}},
        {"x<b>a<i>b</i></b>c", true, {{"x", 0}, {"a", 1}, {"b", 3}, {"c", 0}}},
        {"<color=#ff0000>r</color>g", true, {{"r", 4}, {"g", 0}}},
        {"<color=#zz0000>r</color>", true, {{"<color=#zz0000>r", 0}}},
        {"a <size=3> b", true, {{"a <size=3> b", 0}}},
        {"1 < 2", true, {{"1 < 2", 0}}},
        {"</b>x", true, {{"x", 0}}},
    };
    for (const Case& c : cases) {
        const auto runs = TextLayout::Parse(c.text, c.rich);
        ASSERT_EQ(runs.size(), c.runs.size()) << c.text;
        for (size_t i = 0; i < runs.size(); ++i) {
            const std::u32string expected = TextLayout::DecodeUtf8(c.runs[i].first);
            EXPECT_EQ(runs[i].text, expected) << c.text << " run " << i;
            const int flags =
                (runs[i].bold ? 1 : 0) + (runs[i].italic ? 2 : 0) + (runs[i].hasColor ? 4 : 0);
            EXPECT_EQ(flags, c.runs[i].second) << c.text << " run " << i;
        }
    }
    EXPECT_EQ(TextLayout::Parse("<color=#ff000080>r", true)[0].color,
              glm::vec4(1, 0, 0, 128.0f / 255.0f));
}

TEST(TextLayoutTest, Utf8DecodingReplacesBrokenSequences) {
    EXPECT_EQ(TextLayout::DecodeUtf8("a\xC3\xA7\xE2\x86\x90"),
              (std::u32string{U'a', U'\u00E7', U'\u2190'}));
    EXPECT_EQ(TextLayout::DecodeUtf8("\xC3"), std::u32string{U'\uFFFD'});
    EXPECT_EQ(TextLayout::DecodeUtf8("\xFFx"), (std::u32string{U'\uFFFD', U'x'}));
    EXPECT_EQ(TextLayout::DecodeUtf8("\xE2\x28\xA1"), (std::u32string{U'\uFFFD', U'(', U'\uFFFD'}));
}

TEST(TextLayoutTest, LinesWrapAtWordsAndBreakAtNewlines) {
    FontLibrary fonts;
    const auto wrapped = TextLayout::Arrange(
        fonts, TextLayout::Parse("one two three four five six", false), 20, 120);
    EXPECT_GT(wrapped.lineWidths.size(), 1u);
    for (float w : wrapped.lineWidths) {
        EXPECT_LE(w, 120.0f);
    }
    EXPECT_FLOAT_EQ(wrapped.height,
                    wrapped.lineHeight * static_cast<float>(wrapped.lineWidths.size()));
    // No line starts with the space it wrapped at.
    for (size_t i = 1; i < wrapped.glyphs.size(); ++i) {
        if (wrapped.glyphs[i].pen.x == 0.0f) {
            EXPECT_NE(wrapped.glyphs[i].code, U' ');
        }
    }
    const auto broken = TextLayout::Arrange(fonts, TextLayout::Parse("a\nb\n", false), 20, 1000);
    EXPECT_EQ(broken.lineWidths.size(), 3u);
    const auto longWord =
        TextLayout::Arrange(fonts, TextLayout::Parse("WWWWWWWWWWWW", false), 20, 60);
    EXPECT_GT(longWord.lineWidths.size(), 2u);
    const auto empty = TextLayout::Arrange(fonts, {}, 20, 100);
    EXPECT_EQ(empty.lineWidths.size(), 1u);
    EXPECT_EQ(empty.width, 0.0f);
}

// Only the regular face is required: a system without the bold or oblique files draws
// those styles with it.
TEST(TextLayoutTest, MissingStylesFallBackToTheRegularFace) {
    TempDir temp;
    std::filesystem::copy_file(FontLibrary::DefaultFolder() + "/DejaVuSans.ttf",
                               temp.File("DejaVuSans.ttf"));
    FontLibrary fonts(temp.Path());
    const float regular = fonts.GetGlyph(FontLibrary::Style::Regular, 30, U'W').advance;
    EXPECT_GT(regular, 0.0f);
    for (auto style :
         {FontLibrary::Style::Bold, FontLibrary::Style::Italic, FontLibrary::Style::BoldItalic}) {
        EXPECT_EQ(fonts.GetGlyph(style, 30, U'W').advance, regular);
    }
    FontLibrary full;
    EXPECT_NE(full.GetGlyph(FontLibrary::Style::Bold, 30, U'W').advance, regular);
}

TEST(TextLayoutTest, MissingFontFolderIsNamed) {
    try {
        FontLibrary fonts("/nonexistent-fonts");
        FAIL() << "expected a PlatformError";
    } catch (const PlatformError& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent-fonts/DejaVuSans.ttf"),
                  std::string::npos)
            << e.what();
    }
}

}  // namespace
}  // namespace wf::test
