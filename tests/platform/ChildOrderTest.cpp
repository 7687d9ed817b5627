#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/TextLabel.h"
#include "platform/UiLayout.h"
#include "tests/support/SceneFixture.h"

namespace wf {
namespace {

using test::SceneFixture;

// Writes its object's name into a shared journal every frame.
class NameEveryFrame : public Component {
  public:
    explicit NameEveryFrame(std::vector<std::string>* journal) : journal_(journal) {}

  protected:
    void OnUpdate() override { journal_->push_back(Owner().Name()); }

  private:
    std::vector<std::string>* journal_;
};

class ChildOrderTest : public SceneFixture {
  protected:
    ChildOrderTest() : list_(MakeObject("Canvas")) {
        for (const char* name : {"a", "b", "c", "d"}) {
            SceneObject& row = list_.AddChild(name);
            row.AddComponent<TextLabel>(name);
            row.AddComponent<NameEveryFrame>(&journal_);
            row.AddChild("inner");
        }
    }
    ~ChildOrderTest() override { engine_.reset(); }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& child : list_.Children()) {
            names.push_back(child->Name());
        }
        return names;
    }

    SceneObject& list_;
    std::vector<std::string> journal_;
};

// The children move as they are, and the frame's walk and the layout follow the new order.
TEST_F(ChildOrderTest, ChildrenMoveWithTheirStateAndTheFrameAndLayoutFollow) {
    StepFrames(1);
    std::vector<const SceneObject*> before;
    for (const auto& child : list_.Children()) {
        before.push_back(child.get());
    }
    const size_t from[] = {2, 0, 3, 1};
    list_.ReorderChildren(from);
    EXPECT_EQ(Names(), (std::vector<std::string>{"c", "a", "d", "b"}));
    for (size_t i = 0; i < 4; ++i) {
        // The same object, with its components and subtree, and still this list's child.
        EXPECT_EQ(&list_.Child(i), before[from[i]]) << i;
        EXPECT_EQ(list_.Child(i).Parent(), &list_);
        EXPECT_EQ(list_.Child(i).RequireComponent<TextLabel>().text, list_.Child(i).Name());
        EXPECT_NE(list_.Child(i).FindChild("inner"), nullptr);
    }
    EXPECT_EQ(list_.FindChild("d"), &list_.Child(2));

    journal_.clear();
    StepFrames(1);
    EXPECT_EQ(journal_, (std::vector<std::string>{"c", "a", "d", "b"}));

    // Rows without rects are stacked top down in list order.
    UiLayout layout;
    layout.Compute(engine(), {720, 1280});
    for (size_t i = 0; i + 1 < 4; ++i) {
        const UiLayout::Node* upper = layout.Find(&list_.Child(i));
        const UiLayout::Node* lower = layout.Find(&list_.Child(i + 1));
        ASSERT_NE(upper, nullptr);
        ASSERT_NE(lower, nullptr);
        EXPECT_GE(upper->box.min.y, lower->box.max.y) << list_.Child(i).Name();
    }
}

TEST_F(ChildOrderTest, AnOrderThatIsNoReorderingIsRefusedAndChangesNothing) {
    const std::vector<std::vector<size_t>> refused = {
        {},               // too few
        {0, 1, 2},        // one missing
        {0, 1, 2, 3, 0},  // too many
        {0, 1, 2, 4},     // no such child
        {0, 1, 1, 3},     // named twice
    };
    for (const auto& from : refused) {
        EXPECT_THROW(list_.ReorderChildren(from), PlatformError) << from.size() << " places";
        EXPECT_EQ(Names(), (std::vector<std::string>{"a", "b", "c", "d"}));
    }
}

// A child queued for destruction can be moved too; it still leaves at the end of the
// frame and the others keep their new order.
TEST_F(ChildOrderTest, AChildLeavingThisFrameStillLeaves) {
    list_.Child(1).Destroy();  // b
    const size_t from[] = {3, 1, 0, 2};
    list_.ReorderChildren(from);
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "b", "a", "c"}));
    journal_.clear();
    StepFrames(1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"d", "a", "c"}));
    EXPECT_EQ(journal_, (std::vector<std::string>{"d", "a", "c"}));
}

}  // namespace
}  // namespace wf
