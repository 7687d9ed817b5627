#include <gtest/gtest.h>

#include <string>

#include "platform/Engine.h"
#include "platform/PlatformError.h"

namespace wf {
namespace {

struct Radio {
    int channel = 0;
};
struct Lamp {};

// The message of what `fn` throws as a PlatformError; empty when it throws nothing.
template <typename Fn>
std::string Refusal(Fn&& fn) {
    try {
        fn();
    } catch (const PlatformError& e) {
        return e.what();
    }
    return {};
}

TEST(ServiceRegistry, AnUnsetSlotIsFoundEmpty) {
    Engine engine;
    EXPECT_EQ(engine.FindService<Radio>(), nullptr);
    Radio radio;
    engine.ProvideService<Radio>(&radio);
    EXPECT_EQ(engine.FindService<Radio>(), &radio);
    // Each type has its own slot.
    EXPECT_EQ(engine.FindService<Lamp>(), nullptr);
}

// A second provide is refused by name and keeps the first, whether it brings another
// service, the same one again, or none.
TEST(ServiceRegistry, ASecondProvideIsRefusedAndTheFirstStays) {
    Engine engine;
    Radio first;
    Radio second;
    engine.ProvideService<Radio>(&first);
    const std::string again = Refusal([&] { engine.ProvideService<Radio>(&second); });
    EXPECT_EQ(again, "The wf::(anonymous namespace)::Radio service is provided already");
    EXPECT_NE(Refusal([&] { engine.ProvideService<Radio>(&first); }), "");
    EXPECT_NE(Refusal([&] { engine.ProvideService<Radio>(nullptr); }), "");
    EXPECT_EQ(engine.FindService<Radio>(), &first);
}

TEST(ServiceRegistry, ProvidingNothingIsRefused) {
    Engine engine;
    const std::string refusal = Refusal([&] { engine.ProvideService<Lamp>(nullptr); });
    EXPECT_NE(refusal.find("Lamp"), std::string::npos) << refusal;
    // The slot is still free for a real one.
    Lamp lamp;
    engine.ProvideService<Lamp>(&lamp);
    EXPECT_EQ(engine.FindService<Lamp>(), &lamp);
}

TEST(ServiceRegistry, ReplaceSaysWhatItReplaced) {
    Engine engine;
    Radio first;
    Radio second;
    EXPECT_EQ(engine.ReplaceService<Radio>(&first), nullptr);  // an empty slot is filled
    EXPECT_EQ(engine.ReplaceService<Radio>(&second), &first);
    EXPECT_EQ(engine.FindService<Radio>(), &second);
    EXPECT_EQ(engine.ReplaceService<Radio>(nullptr), &second);
    EXPECT_EQ(engine.FindService<Radio>(), nullptr);
    // Emptied, the slot takes a provide again.
    engine.ProvideService<Radio>(&first);
    EXPECT_EQ(engine.FindService<Radio>(), &first);
}

// A backend that leaves takes only itself away: what replaced it in the meantime stays.
TEST(ServiceRegistry, WithdrawEmptiesOnlyTheWithdrawnService) {
    Engine engine;
    Radio old;
    Radio fallback;
    engine.ProvideService<Radio>(&old);
    engine.ReplaceService<Radio>(&fallback);
    engine.WithdrawService<Radio>(&old);
    EXPECT_EQ(engine.FindService<Radio>(), &fallback);
    engine.WithdrawService<Radio>(&fallback);
    EXPECT_EQ(engine.FindService<Radio>(), nullptr);
    engine.WithdrawService<Radio>(&fallback);  // nothing there: nothing happens
    EXPECT_EQ(engine.FindService<Radio>(), nullptr);
}

}  // namespace
}  // namespace wf
