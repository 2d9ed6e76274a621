/*
 * Checks a lock that puts a gate question between a close request and quitting. Without the lock a
 * request quits at once; with it, only a right answer does. Turning the lock on is immediate and
 * stored, while turning it off needs the gate as well. The fake gate holds each question open
 * until the test answers it, so the state in between can be checked.
 */
#include "engagement/playtime/ChildLock.h"

#include <gtest/gtest.h>

#include <memory>

namespace td {
namespace {

// A gate the test answers by hand.
struct FakeGate {
    int asked = 0;
    std::shared_ptr<Subject<bool>> pending;
    ChildLockModel::AskGate Ask() {
        return [this] {
            ++asked;
            pending = std::make_shared<Subject<bool>>();
            return pending->AsObservable();
        };
    }
    void Answer(bool right) {
        // Moved out before the answer is sent, so a new question asked from within the callback is
        // not lost, and the subject lives until it has completed. Answer needs an open question:
        // after the move, pending is null.
        auto p = std::move(pending);
        p->OnNext(right);
        p->OnCompleted();
    }
};

struct Fixture {
    MemoryPreferences preferences;
    FakeGate gate;
    std::unique_ptr<ChildLockModel> lock;
    int quits = 0;
    // Declared last and so destroyed first, which ends the subscription before the lock and the
    // counter go. Its callback and the gate's hold this, so a Fixture must stay where it was
    // built.
    Subscription quitWatch;
    explicit Fixture(bool stored, bool forced = false) {
        preferences.SetBool(ChildLockModel::Key, stored);
        lock = std::make_unique<ChildLockModel>(preferences, gate.Ask(), forced);
        quitWatch = lock->QuitApproved().Subscribe([this] { ++quits; });
    }
};

TEST(ChildLockTest, ACloseRequestQuitsAtOnceOnlyWithoutTheLock) {
    Fixture f(false);
    f.lock->RequestClose();
    EXPECT_EQ(f.quits, 1);
    EXPECT_EQ(f.gate.asked, 0);
}

TEST(ChildLockTest, WithTheLockACloseRequestAsksTheGate) {
    struct Case {
        const char* name;
        bool right;
        int quits;
    };
    for (const Case& c : {Case{"right answer quits", true, 1}, Case{"wrong answer keeps playing", false, 0}}) {
        SCOPED_TRACE(c.name);
        Fixture f(true);
        f.lock->RequestClose();
        f.lock->RequestClose();  // mashed: still one question
        EXPECT_EQ(f.gate.asked, 1);
        EXPECT_EQ(f.quits, 0);
        f.gate.Answer(c.right);
        EXPECT_EQ(f.quits, c.quits);
        // A right answer to the quit question lets the app close but leaves the lock on for the
        // next run.
        EXPECT_TRUE(f.lock->Enabled().Value());
    }
}

TEST(ChildLockTest, AWrongAnswerAsksAgainOnTheNextRequest) {
    Fixture f(true);
    f.lock->RequestClose();
    f.gate.Answer(false);
    f.lock->RequestClose();
    EXPECT_EQ(f.gate.asked, 2);
    f.gate.Answer(true);
    EXPECT_EQ(f.quits, 1);
}

TEST(ChildLockTest, TurningOnIsDirectTurningOffNeedsTheGate) {
    Fixture f(false);
    f.lock->RequestSet(true);
    EXPECT_TRUE(f.lock->Enabled().Value());
    // The fallback is the opposite of the expected value, here and in the checks with true below,
    // so a key that was never written cannot pass.
    EXPECT_TRUE(f.preferences.GetBool(ChildLockModel::Key, false));
    EXPECT_EQ(f.gate.asked, 0);

    f.lock->RequestSet(false);
    EXPECT_TRUE(f.lock->Enabled().Value()) << "off only after the gate";
    f.gate.Answer(false);
    EXPECT_TRUE(f.lock->Enabled().Value());
    f.lock->RequestSet(false);
    f.gate.Answer(true);
    EXPECT_FALSE(f.lock->Enabled().Value());
    EXPECT_FALSE(f.preferences.GetBool(ChildLockModel::Key, true));
}

TEST(ChildLockTest, TheKioskFlagLocksWithoutChangingTheSetting) {
    Fixture f(false, /*forced=*/true);
    EXPECT_TRUE(f.lock->Enabled().Value());
    // Forcing the lock must not leak into preferences: without the flag, the next run has to find
    // the stored false.
    EXPECT_FALSE(f.preferences.GetBool(ChildLockModel::Key, true));
    f.lock->RequestClose();
    EXPECT_EQ(f.gate.asked, 1);
}

}  // namespace
}  // namespace td
