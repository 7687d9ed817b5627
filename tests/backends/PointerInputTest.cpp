#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/PointerInput.h"
#include "platform/Button.h"
#include "platform/Dropdown.h"
#include "platform/ImageWidget.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// A screen of 720 x 1280 (reference size, so the slop is 12 pixels): a button at the
// bottom left, a scrolling list in the top half with a button in it, and open space in
// between where presses become touches.
class PointerInputTest : public SceneFixture {
  protected:
    PointerInputTest() : canvas_(MakeObject("Canvas")), input_(engine(), layout_) {
        button_ = &AddButton(canvas_, "Go");
        UiRect::Place(button_->Owner(), {0, 0}, {0, 0}, {0, 0}, {200, 100});
        button_->onPress.Add([this] { ++presses_; });

        SceneObject& list = canvas_.AddChild("List");
        list_ = &UiRect::Place(list, {0, 0.5f}, {1, 1});
        list_->childLayout = UiRect::ChildLayout::Column;
        list_->scrollable = true;
        for (int i = 0; i < 8; ++i) {
            SceneObject& row = list.AddChild("Row" + std::to_string(i));
            row.AddComponent<ImageWidget>();
            UiRect::Stacked(row, 200);
        }
        Button& inList = AddButton(*list.FindChild("Row0"), "InList");
        UiRect::Fill(inList.Owner());
        inList.onPress.Add([this] { ++listPresses_; });
        Lay();
    }

    Button& AddButton(SceneObject& parent, const std::string& name) {
        SceneObject& o = parent.AddChild(name);
        o.AddChild("Label").AddComponent<TextLabel>(name);
        return o.AddComponent<Button>();
    }
    // Steps a frame the way a host does and lays the screen out again, as drawing does.
    void Frame() {
        input_.BeforeFrame();
        StepFrames(1);
        Lay();
    }
    void Lay() { layout_.Compute(engine(), {720, 1280}); }
    std::vector<Touch> Touches() { return engine().Touches().Touches(); }

    SceneObject& canvas_;
    UiLayout layout_;
    PointerInput input_;
    Button* button_ = nullptr;
    UiRect* list_ = nullptr;
    int presses_ = 0;
    int listPresses_ = 0;
};

// A press is a tap only when it is lifted over the same control without having moved
// further than the slop; whatever else happens, no touch reaches the engine.
TEST_F(PointerInputTest, AButtonIsPressedByATapLiftedOverIt) {
    struct Case {
        const char* what;
        glm::vec2 down;
        glm::vec2 move;
        glm::vec2 up;
        int presses;
    };
    for (const Case& c : {Case{"tap", {100, 50}, {100, 50}, {100, 50}, 1},
                          Case{"jitter within the slop", {100, 50}, {108, 56}, {108, 56}, 1},
                          Case{"slid off and back", {100, 50}, {150, 90}, {100, 50}, 0},
                          Case{"lifted beside it", {190, 50}, {195, 50}, {205, 50}, 0}}) {
        presses_ = 0;
        input_.Down(7, c.down);
        input_.Move(7, c.move);
        input_.Up(7, c.up);
        Frame();
        EXPECT_EQ(presses_, c.presses) << c.what;
        EXPECT_TRUE(Touches().empty()) << c.what;
        Frame();
        EXPECT_EQ(input_.FingerCount(), 0u) << c.what;
    }
}

// A drag in the list scrolls it with the finger and does not press the control it began
// on; a tap in the list presses that control.
TEST_F(PointerInputTest, ADragInAListScrollsItAndPressesNothing) {
    const glm::vec2 onRow0{360, 1180};
    input_.Down(1, onRow0);
    input_.Move(1, onRow0 + glm::vec2(0, 40));
    input_.Move(1, onRow0 + glm::vec2(0, 100));
    EXPECT_FLOAT_EQ(list_->scroll, 100.0f);  // the first 40 pixels moved past the slop at once
    input_.Move(1, onRow0 + glm::vec2(0, 70));
    EXPECT_FLOAT_EQ(list_->scroll, 70.0f);
    input_.Up(1, onRow0 + glm::vec2(0, 70));
    Frame();
    EXPECT_EQ(listPresses_, 0);
    EXPECT_TRUE(Touches().empty());

    list_->scroll = 0;
    Lay();
    input_.Down(2, onRow0);
    input_.Up(2, onRow0);
    Frame();
    EXPECT_EQ(listPresses_, 1);
    EXPECT_FLOAT_EQ(list_->scroll, 0.0f);
}

// Two fingers in open space: each reports its own phases frame by frame, with its own
// id; a finger lifted and pressed again between frames still shows began and ended, and a
// new finger takes the lowest id free.
TEST_F(PointerInputTest, TwoFingersReportTheirOwnPhasesEachFrame) {
    using P = TouchPhase;
    struct Seen {
        int id;
        P phase;
        glm::vec2 position;
    };
    auto expect = [&](const std::vector<Seen>& want, const char* frame) {
        const std::vector<Touch> got = Touches();
        ASSERT_EQ(got.size(), want.size()) << frame;
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].fingerId, want[i].id) << frame << " touch " << i;
            EXPECT_EQ(got[i].phase, want[i].phase) << frame << " touch " << i;
            EXPECT_EQ(got[i].position, want[i].position) << frame << " touch " << i;
        }
    };

    input_.Down(101, {300, 400});
    Frame();
    expect({{0, P::Began, {300, 400}}}, "first finger down");

    input_.Down(205, {500, 300});
    input_.Move(101, {310, 400});
    input_.Move(101, {320, 410});  // two moves between frames make one
    Frame();
    expect({{0, P::Moved, {320, 410}}, {1, P::Began, {500, 300}}}, "second finger down");
    EXPECT_EQ(engine().Touches().GetTouch(0).deltaPosition, glm::vec2(20, 10));

    input_.Up(101, {320, 410});
    Frame();
    expect({{0, P::Ended, {320, 410}}, {1, P::Stationary, {500, 300}}}, "first finger up");

    // A quick tap between two frames, while the second finger is cancelled.
    input_.Down(300, {200, 500});
    input_.Up(300, {200, 500});
    input_.Cancel(205);
    Frame();
    expect({{1, P::Canceled, {500, 300}}, {0, P::Began, {200, 500}}}, "tap and cancel");
    Frame();
    expect({{0, P::Ended, {200, 500}}}, "tap ends");
    Frame();
    expect({}, "all lifted");
    EXPECT_EQ(input_.FingerCount(), 0u);
    EXPECT_EQ(presses_, 0);
}

// A finger on a control does not touch the scene, while a second one does; moves and
// lifts of pointers that never went down here are ignored.
TEST_F(PointerInputTest, FingersOnControlsStayOutOfTheTouches) {
    input_.Move(9, {300, 400});
    input_.Up(9, {300, 400});
    input_.Down(1, {100, 50});
    input_.Down(2, {300, 400});
    Frame();
    ASSERT_EQ(Touches().size(), 1u);
    EXPECT_EQ(Touches()[0].fingerId, 1);
    EXPECT_EQ(Touches()[0].phase, TouchPhase::Began);
    input_.Up(1, {100, 50});
    input_.Up(2, {300, 400});
    Frame();
    EXPECT_EQ(presses_, 1);
    ASSERT_EQ(Touches().size(), 1u);
    EXPECT_EQ(Touches()[0].phase, TouchPhase::Ended);
}

// A press on a dropdown opens its list, a press on an entry picks it, and a press beside
// an open list only closes it.
TEST_F(PointerInputTest, DropdownsOpenPickAndClose) {
    SceneObject& o = canvas_.AddChild("Language");
    Dropdown& dropdown = o.AddComponent<Dropdown>();
    dropdown.options = {"en", "pt", "es"};
    UiRect::Place(o, {0.5f, 0}, {0.5f, 0}, {0, 0}, {300, 80});
    Lay();
    const glm::vec2 onIt{500, 40};

    input_.Down(1, onIt);
    input_.Up(1, onIt);
    ASSERT_EQ(layout_.OpenedDropdown(), &dropdown);
    const std::vector<UiBox> entries = layout_.DropdownEntries();
    ASSERT_EQ(entries.size(), 3u);
    const glm::vec2 second = (entries[2].min + entries[2].max) * 0.5f;
    input_.Down(1, second);
    input_.Up(1, second);
    Frame();
    EXPECT_EQ(dropdown.SelectedIndex(), 2);
    EXPECT_EQ(layout_.OpenedDropdown(), nullptr);

    input_.Down(1, onIt);
    input_.Up(1, onIt);
    input_.Down(1, {300, 400});
    input_.Up(1, {300, 400});
    Frame();
    EXPECT_EQ(layout_.OpenedDropdown(), nullptr);
    EXPECT_TRUE(Touches().empty());
    EXPECT_EQ(dropdown.SelectedIndex(), 2);
}

}  // namespace
}  // namespace wf::test
