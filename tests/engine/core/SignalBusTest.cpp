/*
 * Passes typed signals through a SignalBus whose signal types are declared before they are fired.
 * Fire calls the handlers synchronously in order of subscription, so a handler that fires again
 * has the inner signal handled before the outer one goes on. Streams of a signal can be filtered
 * and cut short with operators.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SignalBus.h"

namespace td {
namespace {

struct Ping {
    int n;
};
struct Pong {};

TEST(SignalBusTest, FireRunsSubscribersInOrderBeforeReturning) {
    SignalBus bus;
    bus.Declare<Ping>();
    std::vector<std::string> seen;
    auto a = bus.Subscribe<Ping>([&](const Ping& p) { seen.push_back("a" + std::to_string(p.n)); });
    auto b = bus.Subscribe<Ping>([&](const Ping& p) { seen.push_back("b" + std::to_string(p.n)); });
    bus.Fire(Ping{1});
    EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1"}));
}

TEST(SignalBusTest, ASignalFiredInsideAHandlerIsHandledNested) {
    SignalBus bus;
    bus.Declare<Ping>();
    bus.Declare<Pong>();
    std::vector<std::string> seen;
    auto a = bus.Subscribe<Ping>([&] {
        seen.push_back("ping a");
        bus.Fire(Pong{});
    });
    auto pong = bus.Subscribe<Pong>([&] { seen.push_back("pong"); });
    auto b = bus.Subscribe<Ping>([&] { seen.push_back("ping b"); });
    bus.Fire(Ping{0});
    EXPECT_EQ(seen, (std::vector<std::string>{"ping a", "pong", "ping b"}));
}

TEST(SignalBusTest, StreamsTakeOperators) {
    SignalBus bus;
    bus.Declare<Ping>();
    std::vector<int> seen;
    auto s = bus.GetStream<Ping>().Where([](const Ping& p) { return p.n % 2 == 0; }).Take(2).Subscribe(
        [&](const Ping& p) { seen.push_back(p.n); });
    // Of 0 to 9 the filter passes the even numbers, and Take ends the stream after 0 and 2, so 4,
    // 6 and 8 are not seen.
    for (int i = 0; i < 10; ++i) bus.Fire(Ping{i});
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
}

TEST(SignalBusDeathTest, FiringAnUndeclaredSignalNamesTheFix) {
    SignalBus bus;
    // The statement runs in a child process, and its error output must match this text.
    EXPECT_DEATH(bus.Fire(Pong{}), "declare it in the signal installer");
}

}  // namespace
}  // namespace td
