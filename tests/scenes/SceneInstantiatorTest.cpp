/*
 * Checks how a tree of scene objects is built from nested descriptions, and how references and
 * layout functions find their nodes by path. The tests hand descriptions to Instantiate, then look
 * the objects up by path in the fixture's scene to inspect names, visibility, text and bound
 * references. LayOut works on a tree that already stands, so its test has to instantiate one
 * first. Failures arrive as PlatformError, and the tests look for the quoted path in the message.
 */
#include "scenes/SceneInstantiator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Button.h"
#include "platform/Component.h"
#include "platform/Dropdown.h"
#include "platform/PlatformError.h"
#include "platform/TextLabel.h"
#include "tests/support/SceneFixture.h"

namespace wf::test {
namespace {

// A holder of references, to bind by path.
class Holder : public Component {
  public:
    // Refers to the node itself, so it needs no particular component, whereas label needs a
    // TextLabel on the node its path names.
    Ref<SceneObject> box;
    Ref<TextLabel> label;
};

// Two panels: a holder bound to a label under the second, which is built after it.
std::vector<NodeDescription> Panels(std::string boxPath, std::string labelPath,
                                    bool optional = false) {
    // Left stands before Right on purpose: its paths name nodes later in the list, so binding
    // while Left is being built would find nothing. The optional flag covers both bindings.
    return {{.name = "Left",
             .components = {With<Holder>()},
             .bindings = {Bind(std::move(boxPath), &Holder::box, optional),
                          Bind(std::move(labelPath), &Holder::label, optional)}},
            {.name = "Right",
             .hidden = true,
             .children = {{.name = "Title", .components = {With<TextLabel>([](TextLabel& l) {
                                                l.SetText("Hello");
                                            })}}}}};
}

using InstantiatorTest = SceneFixture;

TEST_F(InstantiatorTest, BuildsTheTreeAndBindsNodesBuiltLater) {
    SceneInstantiator::Instantiate(root(), Panels("Right", "Right/Title"));
    const Holder& holder = Object("Left").RequireComponent<Holder>();
    EXPECT_EQ(holder.box.Get(), &Object("Right"));
    // Stops the test here if the label was left unbound, before the next line dereferences it.
    ASSERT_TRUE(holder.label);
    EXPECT_EQ(holder.label->Text(), "Hello");
    EXPECT_FALSE(Object("Right").ShownSelf());
    EXPECT_TRUE(Object("Left").ShownSelf());
}

TEST_F(InstantiatorTest, AnOptionalBindingToANodeThatIsNotThereIsSkipped) {
    // One path fails at its first step, the other below a node that does exist; neither may throw.
    SceneInstantiator::Instantiate(root(), Panels("Nowhere", "Right/Nothing", true));
    EXPECT_FALSE(Object("Left").RequireComponent<Holder>().box);
}

// Every reference it cannot resolve fails, naming the path it looked for.
TEST_F(InstantiatorTest, AWrongReferenceFailsNamingThePath) {
    struct Case {
        const char* what;
        std::vector<NodeDescription> nodes;
        std::string named;
    };
    // The quotes are part of the expected text, so "Right" cannot match inside "Right/Title". In
    // the fourth case box binds and label fails, as Right carries no TextLabel. The last case
    // expects the parent's name in the path too.
    const std::vector<Case> cases{
        {"a binding to a node that is not there", Panels("Middle", "Right/Title"), "\"Middle\""},
        {"a binding into a child that is not there", Panels("Right", "Right/Subtitle"),
         "\"Right/Subtitle\""},
        {"a binding by a path in the wrong case", Panels("right", "Right/Title"), "\"right\""},
        {"a binding to a node without the component it needs", Panels("Right", "Right"),
         "\"Right\""},
        {"a node to add to that is not there",
         {{.name = "Canvas", .existing = true, .components = {With<Button>()}}},
         "\"Base/Canvas\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneObject& base = MakeObject("Base");
        try {
            SceneInstantiator::Instantiate(base, c.nodes);
            // Records the failure without leaving the loop, so the base is still destroyed and the
            // remaining cases run.
            ADD_FAILURE() << "no error";
        } catch (const PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
        // A failed build may leave nodes behind, so every case gets a Base of its own.
        base.Destroy();
        StepFrames(1);
    }
}

// A node repeated from a list stands among the fixed children in the order given, each
// described from its own item and index, with bindings of its own; an empty list adds none.
TEST_F(InstantiatorTest, RepeatedNodesComeFromTheirListInOrder) {
    const auto labelled = [](const std::string& name, size_t index) {
        // The index is captured by value because the label's setup runs after this function has
        // returned.
        return NodeDescription{.name = name,
                               .components = {With<TextLabel>([index](TextLabel& l) {
                                                  l.SetText(std::to_string(index));
                                              }),
                                              With<Holder>()},
                               .bindings = {Bind("Panel/Title", &Holder::box)}};
    };
    const std::vector<std::string> none;
    const std::vector<NodeDescription> panel{
        {.name = "Panel",
         .children = Nodes(NodeDescription{.name = "Title"},
                           Repeated(std::vector<std::string>{"One", "Two", "Three"}, labelled),
                           Repeated(none, labelled), NodeDescription{.name = "Footer"})}};
    SceneInstantiator::Instantiate(root(), panel);
    std::vector<std::string> names;
    for (const auto& child : Object("Panel").Children()) {
        names.push_back(child->Name());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "One", "Two", "Three", "Footer"}));
    // The index counts from zero within the repeated list, not among the children: Three is the
    // panel's fourth child but gets 2.
    EXPECT_EQ(Text("Panel/Three"), "2");
    // The path starts at the object given to Instantiate, not at the node that holds the binding.
    EXPECT_EQ(Object("Panel/Two").RequireComponent<Holder>().box.Get(), &Object("Panel/Title"));
}

TEST_F(InstantiatorTest, ALayoutOfANodeThatIsNotThereFailsUnlessOptional) {
    SceneInstantiator::Instantiate(root(), Panels("Right", "Right/Title"));
    int placed = 0;
    const auto count = [&placed](SceneObject&) { ++placed; };
    // Nested paths are relative to the place around them. Right and its Title are counted, the
    // optional Badge and Footer are skipped, which makes 2.
    SceneInstantiator::LayOut(root(),
                              {{"Right", count, {{"Title", count}, {"Badge", count, {}, true}}},
                               {"Footer", count, {}, true}});
    EXPECT_EQ(placed, 2);

    // The same absent nodes without the optional flag. A nested place is reported by its joined
    // path, Right/Badge.
    for (const auto& [places, named] :
         std::vector<std::pair<std::vector<LayoutPlace>, std::string>>{
             {{{"Footer", count}}, "\"Footer\""},
             {{{"Right", count, {{"Badge", count}}}}, "\"Right/Badge\""},
             {{{"Right/Title/Deeper", count}}, "\"Right/Title/Deeper\""}}) {
        try {
            SceneInstantiator::LayOut(root(), places);
            ADD_FAILURE() << "no error for " << named;
        } catch (const PlatformError& e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace wf::test
