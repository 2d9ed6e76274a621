/*
 * Tests Parachute, the state machine of one box, from Disposed through Flying, BoxClosed,
 * BoxOpened and DisposingDemo back to Disposed. ParachuteRig sets up one box on a hand-moved
 * scheduler with a recording view, and BringTo takes a new box to a wanted state. A table test
 * tries the triggers in these states, and the others look at what the view was asked to do, and
 * whether that came before watchers heard of the new state.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "games/numbers/Parachute.h"
#include "tests/games/numbers/NumbersTestSupport.h"

namespace td::testing {
namespace {

using PState = Parachute::State;
using PTrigger = Parachute::Trigger;

struct ParachuteRig {
    FrameScheduler Clock;
    std::shared_ptr<RecordingParachuteView> View = std::make_shared<RecordingParachuteView>();
    Parachute Box{Clock, ParachuteInfo("element_set_1", "cow"), View};
    std::vector<PState> Seen;
    // Subscribing delivers the current state at once, so Seen has to be declared before Watch or
    // the callback would push into a vector not yet built.
    Subscription Watch = Box.CurrentState().Subscribe([this](PState s) { Seen.push_back(s); });

    void Apply(PTrigger trigger) {
        // StartFly needs a start and a target, so it goes through its own method and not through
        // Send.
        if (trigger == PTrigger::StartFly) Box.StartFly({2, 20}, {2, 3});
        else Box.Send(trigger);
    }
    // Walks the states in their single order and stops at the wanted one, so the box must still be
    // new. Disposed means the new box itself, not one that has been through removal.
    void BringTo(PState state) {
        if (state == PState::Disposed) return;
        Box.StartFly({2, 20}, {2, 3});
        if (state == PState::Flying) return;
        Clock.Advance(Parachute::FlightSecs);
        if (state == PState::BoxClosed) return;
        Box.Touch();
        if (state == PState::BoxOpened) return;
        Box.Send(PTrigger::Dispose);
    }
};

TEST(Parachute, EveryStateAndTriggerPair) {
    const PTrigger triggers[] = {PTrigger::StartFly, PTrigger::DestinationReached, PTrigger::BoxTouched,
                                 PTrigger::Dispose, PTrigger::Created};
    struct Row {
        PState from;
        PTrigger by;
        PState to;
    };
    // Of the 25 pairs these five are accepted; the rest must keep the state and log a warning.
    const Row accepted[] = {
        {PState::Disposed, PTrigger::StartFly, PState::Flying},
        {PState::Flying, PTrigger::DestinationReached, PState::BoxClosed},
        {PState::BoxClosed, PTrigger::BoxTouched, PState::BoxOpened},
        {PState::BoxOpened, PTrigger::Dispose, PState::DisposingDemo},
        {PState::DisposingDemo, PTrigger::Dispose, PState::Disposed},
    };
    const PState reachable[] = {PState::Disposed, PState::Flying, PState::BoxClosed, PState::BoxOpened,
                                PState::DisposingDemo};
    for (PState from : reachable) {
        for (PTrigger by : triggers) {
            SCOPED_TRACE(std::string(ToString(from)) + " by " + std::string(ToString(by)));
            ParachuteRig rig;
            rig.BringTo(from);
            ASSERT_EQ(rig.Box.CurrentState().Value(), from);
            // Stays empty when no row matches, which marks the pair as refused.
            std::optional<PState> to;
            for (const Row& row : accepted)
                if (row.from == from && row.by == by) to = row.to;

            // The capture starts after BringTo, so it holds just what this one trigger logs.
            LogCapture log;
            rig.Apply(by);

            const std::string warning = fmt::format("Invalid transition from={0} by={1}", ToString(from), ToString(by));
            if (to) {
                EXPECT_EQ(rig.Box.CurrentState().Value(), *to);
                EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
            } else {
                EXPECT_EQ(rig.Box.CurrentState().Value(), from);
                EXPECT_TRUE(log.Contains(warning));
            }
        }
    }
}

TEST(Parachute, NewBoxIsDisposedAndShowsNothing) {
    ParachuteRig rig;
    EXPECT_EQ(rig.Box.CurrentState().Value(), PState::Disposed);
    EXPECT_FALSE(rig.View->AnythingVisible());
    EXPECT_EQ(rig.Seen, (std::vector<PState>{PState::Disposed}));
}

TEST(Parachute, FallsForTwoSecondsThenLandsBeforeReportingClosed) {
    ParachuteRig rig;
    bool landedBeforeClosed = false;
    auto watch = rig.Box.CurrentState().Subscribe([&](PState s) {
        if (s == PState::BoxClosed) {
            const auto& calls = rig.View->Calls;
            // The view's calls are read while the state is being announced; the landing sound must
            // already be among them.
            landedBeforeClosed = std::find(calls.begin(), calls.end(), "sound landed") != calls.end();
        }
    });
    rig.Box.StartFly({2, 20}, {2, 3});
    EXPECT_FLOAT_EQ(rig.View->Position.y, 20.0f);
    EXPECT_FLOAT_EQ(rig.View->Position.z, 0.0f);
    EXPECT_FLOAT_EQ(rig.View->MoveTarget.y, 3.0f);
    EXPECT_FLOAT_EQ(rig.View->MoveSecs, 2.0f);
    EXPECT_TRUE(rig.View->IsVisible(ParachutePart::Canopy));
    EXPECT_TRUE(rig.View->IsVisible(ParachutePart::Box));
    EXPECT_FALSE(rig.View->IsVisible(ParachutePart::Picture));

    rig.Clock.Advance(1.99);
    EXPECT_EQ(rig.Box.CurrentState().Value(), PState::Flying);
    rig.Clock.Advance(0.02);
    EXPECT_EQ(rig.Box.CurrentState().Value(), PState::BoxClosed);
    EXPECT_TRUE(landedBeforeClosed);
    EXPECT_FALSE(rig.View->IsVisible(ParachutePart::Canopy));
    EXPECT_FLOAT_EQ(rig.Box.Position().y, 3.0f);
    ASSERT_GE(rig.View->Punches.size(), 2u);
    // The canopy punch belongs to the fall and the box punch to the landing, so they arrive in
    // this order.
    EXPECT_EQ(rig.View->Punches[0].first, ParachutePunch::CanopyRotation);
    EXPECT_FLOAT_EQ(rig.View->Punches[0].second.Amount.z, 12.0f);
    EXPECT_EQ(rig.View->Punches[1].first, ParachutePunch::BoxScale);
    EXPECT_EQ(rig.View->Punches[1].second.Vibrato, 10);
}

TEST(Parachute, TapWhileFallingIsRefusedAndBoxStaysClosedAfterLanding) {
    ParachuteRig rig;
    rig.Box.StartFly({2, 20}, {2, 3});
    LogCapture log;
    rig.Box.Touch();
    EXPECT_TRUE(log.Contains("Invalid transition from=Flying by=BoxTouched"));
    // The refused tap is not kept for later: the box lands closed and needs a new tap.
    rig.Clock.Advance(2.1);
    EXPECT_EQ(rig.Box.CurrentState().Value(), PState::BoxClosed);
    rig.Box.Touch();
    EXPECT_EQ(rig.Box.CurrentState().Value(), PState::BoxOpened);
}

TEST(Parachute, WatchersSeeOpenedAfterThePictureIsShown) {
    ParachuteRig rig;
    rig.BringTo(PState::BoxClosed);
    bool pictureShown = false;
    auto watch = rig.Box.CurrentState().Subscribe([&](PState s) {
        if (s == PState::BoxOpened) pictureShown = rig.View->IsVisible(ParachutePart::Picture);
    });
    rig.Box.Touch();
    EXPECT_TRUE(pictureShown);
    EXPECT_FALSE(rig.View->IsVisible(ParachutePart::Box));
    EXPECT_EQ(rig.View->Punches.back().first, ParachutePunch::PictureHolderScale);
    EXPECT_FLOAT_EQ(rig.View->Punches.back().second.Elasticity, 0.6f);
}

TEST(Parachute, RemovalBurstsOnlyAnOpenedBox) {
    struct Case {
        PState state;
        size_t bursts;
        PState after;
    };
    const Case cases[] = {
        {PState::Disposed, 0, PState::Disposed},
        {PState::Flying, 0, PState::Flying},
        {PState::BoxClosed, 0, PState::BoxClosed},
        {PState::BoxOpened, 1, PState::DisposingDemo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.state));
        ParachuteRig rig;
        rig.BringTo(c.state);
        // Remove sends an opened box to DisposingDemo. The second call must not trigger Dispose
        // again, or the state would go on to Disposed.
        rig.Box.Remove();
        rig.Box.Remove();  // the scene object goes once
        EXPECT_EQ(rig.View->Bursts.size(), c.bursts);
        EXPECT_EQ(std::count(rig.View->Calls.begin(), rig.View->Calls.end(), "destroy"), 1);
        EXPECT_EQ(rig.Box.CurrentState().Value(), c.after);
        // Bursts[0] exists just in this case; the burst is at the height of 3, where the box
        // landed.
        if (c.bursts == 1) {
            EXPECT_FLOAT_EQ(rig.View->Bursts[0].y, 3.0f);
        }
        // Longer than the 2 s flight, so a landing still scheduled would have happened by now.
        rig.Clock.Advance(3.0);
        EXPECT_EQ(rig.Box.CurrentState().Value(), c.after) << "a removed falling box never lands";
    }
}

}  // namespace
}  // namespace td::testing
