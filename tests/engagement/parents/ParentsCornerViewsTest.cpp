/*
 * Drives the parents' corner and its thanks popup as a user would, through taps on laid-out
 * buttons and the back key, with fakes for the gate, the review, the link opener and analytics. A
 * tap goes through the input router to a button, the gate fake holds its answer until the test
 * gives it, and the clock moves only when the test advances it. Results are read from the view
 * manager, the recorded events, the spoken texts and the stored message number. A test therefore
 * has to tap, answer the gate and settle, in that order, before it looks at the corner.
 */
#include "engagement/parents/views/ParentsCorner.h"

#include <gtest/gtest.h>

#include "engine/scene/Input.h"
#include "tests/engagement/rateapp/EngagementFakes.h"

namespace td::testing {
namespace {

constexpr Vec2 ScreenSize{1280, 800};
constexpr const char* TipPage = "https://tips.example/tumbledew";
using Names = std::vector<std::string>;

struct CountingHandler final : IBackButtonHandler {
    void OnBackButtonPressed() override { ++presses; }
    int presses = 0;
};

// Two languages with three of the messages, enough to see which one shows and what is said.
void LoadLanguages(Localization& localization) {
    // The entries for 22, 1 and 2 let the wrap after the last message be followed with real texts.
    // German needs only the first message, the one on screen when the language is switched.
    localization.AddLanguage("en", "English",
                             "msgid \"complement_1\"\nmsgstr \"Thank you for playing with your child.\"\n"
                             "msgid \"complement_2\"\nmsgstr \"Every little game is a big step.\"\n"
                             "msgid \"complement_22\"\nmsgstr \"Today is a good day to play, learn and laugh.\"\n"
                             "msgid \"ui_thanks_text\"\nmsgstr \"Thank you!\"\n");
    localization.AddLanguage("de", "Deutsch",
                             "msgid \"complement_1\"\nmsgstr \"Danke, dass Sie mit Ihrem Kind spielen.\"\n");
}

// The corner, the thanks popup and the menu's heart on a real canvas, tapped through the real input router.
struct ParentsCornerRig {
    // Members are built from top to bottom and destroyed in reverse, and many take a reference to
    // an earlier one: Tweens to Clock, Views to Tweens, Tips to Gate and Opener. Reordering them
    // would hand out references to objects not yet built.
    FrameScheduler Clock;
    Tweener Tweens{Clock};
    ViewManager Views{Tweens};
    BackButtonEditorProvider BackKey;
    BackButtonService BackButtons{BackKey};
    CountingHandler Menu;
    RecordingAnalytics Analytics;
    ScriptedReviewService Review;
    FakeGate Gate;
    FakeUrlOpener Opener;
    TipPagePurchaseService Tips{TipPage, Gate.Asker(), Opener.Function()};
    MemoryPreferences Preferences;
    Localization Texts;
    std::vector<std::string> Said;
    Node Root{"Root"};
    Node& CanvasNode = Root.CreateChild("Canvas");
    ParentsCorner Corner;
    Button* Heart = nullptr;
    InputRouter Router{Root};

    ParentsCornerRig() {
        LoadLanguages(Texts);
        CanvasNode.AddComponent<Canvas>();
        UiRect(CanvasNode);
        // The menu registers before any popup opens, so it lies at the bottom of the stack and
        // gets the back key only when no popup takes it.
        BackButtons.Register(Menu);
        Node& menu = CreateStretchedChild(CanvasNode, "Menu");  // under the popups, as in the app
        Node& popups = CreateStretchedChild(CanvasNode, "Popups");
        Corner = BuildParentsCornerPopup(
            popups, {Analytics, Gate.Asker(), [this](const std::string& text) { Said.push_back(text); }, Preferences,
                     Review, Tips, Views, BackButtons, Tweens, &Texts});
        // The heart needs the presenter that the popup builder returns, so it is built last
        // although its parent node was created first to lie underneath.
        Heart = &BuildParentsCornerButton(menu, {*Corner.presenter, Tweens});
        Router.SetScreenSize(ScreenSize);
    }

    // Taps the centre of a node the way a finger would. Layout runs first because the rect may be
    // stale or not yet computed, and the centre is multiplied by the canvas scale to get screen
    // coordinates: with a scale of 2, (100, 50) is tapped at (200, 100). The hit test makes a
    // covered or misplaced button fail here with its name. A failed ASSERT leaves only this
    // function, and the calling test runs on.
    void Tap(Node& node) {
        LayoutCanvases(Root, ScreenSize);
        const Rect r = node.RequireComponent<RectTransform>().rect;
        const Vec2 at = Vec2{r.x + r.w / 2, r.y + r.h / 2} * CanvasNode.RequireComponent<Canvas>().scaleFactor;
        ASSERT_EQ(Router.HitTest(at), node.GetComponent<PointerHandler>()) << "the tap misses " << node.Name();
        Router.PointerDown(1, at);
        Router.PointerUp(1, at);
        Router.EndFrame();
    }
    void Tap(Button* button) { Tap(button->GetNode()); }
    // Goes slightly past the fade time, so a fade that has just started is over and hidden views
    // have had time to turn inactive.
    void Settle() { Clock.Advance(ViewManager::FadeSeconds + 0.05); }
    // Opens the corner and then clears the events and spoken texts, so a test sees only what
    // happens afterwards. It also uses up one message: from fresh preferences the stored number is
    // 2 when this returns.
    void Open() {
        Tap(Heart);
        Gate.Answer(true);
        Settle();
        ASSERT_TRUE(Views.IsShown(ForMomsPresenter::ViewName));
        Analytics.Clear();
        Said.clear();
    }
    void OpenThanks() {
        Open();
        Tap(Corner.thanks);
        Settle();
        ASSERT_TRUE(Views.IsShown(ThanksPopupWithReview::PopupName));
    }
    bool Shown(const char* view) const { return Views.IsShown(view) && Views.Find(view)->ActiveSelf(); }
    // Not the opposite of Shown: a view that is no longer shown but whose node is still active
    // satisfies neither, which is why the tests settle before asking.
    bool Gone(const char* view) const { return !Views.IsShown(view) && !Views.Find(view)->ActiveSelf(); }
    // The fallback of -1 keeps an unset key apart from every valid message number.
    int Stored() const { return Preferences.GetInt(ForMomsMessages::CurrentKey, -1); }
};

TEST(ParentsCornerViewsTest, HeartOpensTheCornerOnlyPastTheGateWithTheNextMessageShownAndSaid) {
    ParentsCornerRig rig;
    rig.Tap(rig.Heart);
    ASSERT_EQ(rig.Gate.asks, 1);
    rig.Gate.Answer(false);
    rig.Settle();
    EXPECT_FALSE(rig.Views.IsShown(ForMomsPresenter::ViewName));
    EXPECT_TRUE(rig.Analytics.events.empty());
    EXPECT_TRUE(rig.Said.empty());
    EXPECT_FALSE(rig.Preferences.HasKey(ForMomsMessages::CurrentKey)) << "a refused gate uses up no message";

    rig.Tap(rig.Heart);
    rig.Gate.Answer(true);
    rig.Settle();
    EXPECT_TRUE(rig.Shown(ForMomsPresenter::ViewName));
    EXPECT_EQ(rig.Corner.message->Term(), "complement_1");
    EXPECT_EQ(rig.Corner.message->ShownText(), "Thank you for playing with your child.");
    EXPECT_EQ(rig.Said, Names{"Thank you for playing with your child."});
    // Message 1 is on screen, and the stored number already points at the one to show next.
    EXPECT_EQ(rig.Stored(), 2);
    EXPECT_EQ(rig.Analytics.Names(), Names{"for_moms_shown"});

    rig.Texts.SetCurrentLanguage("de");
    EXPECT_EQ(rig.Corner.message->ShownText(), "Danke, dass Sie mit Ihrem Kind spielen.") << "follows the language";
}

TEST(ParentsCornerViewsTest, OneMoreGoesOnThroughTheMessagesAndWrapsAfterTheLast) {
    ParentsCornerRig rig;
    // Opening the corner takes message 21 and stores 22, so the first tap on the button for one
    // more shows complement_22 and wraps the stored number to 1.
    rig.Preferences.SetInt(ForMomsMessages::CurrentKey, 21);
    rig.Tap(rig.Heart);
    rig.Gate.Answer(true);
    rig.Settle();
    struct Step {
        const char* term;
        int stored;
    };
    const Step steps[] = {{"complement_22", 1}, {"complement_1", 2}, {"complement_2", 3}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.term);
        rig.Analytics.Clear();
        rig.Tap(rig.Corner.oneMore);
        EXPECT_EQ(rig.Corner.message->Term(), step.term);
        EXPECT_EQ(rig.Said.back(), rig.Texts.Translate(step.term));
        EXPECT_EQ(rig.Stored(), step.stored);
        EXPECT_EQ(rig.Analytics.Names(), Names{"for_moms_one_more_pressed"});
    }
}

TEST(ParentsCornerViewsTest, ThanksPopupReviewClosesItEvenWhenTheReviewThenFails) {
    ParentsCornerRig rig;
    rig.Open();
    rig.Tap(rig.Corner.thanks);
    EXPECT_EQ(rig.Analytics.Names(), Names{"thanks_popup_review_shown"});
    rig.Settle();
    rig.Tap(rig.Corner.review);
    EXPECT_EQ(rig.Analytics.Names(), (Names{"thanks_popup_review_shown", "thanks_popup_review_pressed"}));
    EXPECT_EQ(rig.Review.started, 1);
    // The failure arrives after the press has been tracked. The event count stays at two, so
    // neither the failure nor the closing of the popup is tracked as a cancel.
    rig.Review.Fail("NoUrl");
    rig.Settle();
    EXPECT_TRUE(rig.Gone(ThanksPopupWithReview::PopupName));
    EXPECT_TRUE(rig.Shown(ForMomsPresenter::ViewName)) << "back in the corner";
    EXPECT_EQ(rig.Analytics.events.size(), 2u);
}

TEST(ParentsCornerViewsTest, ThanksPopupCloseButtonCancels) {
    ParentsCornerRig rig;
    rig.OpenThanks();
    rig.Analytics.Clear();
    rig.Tap(rig.Corner.thanksClose);
    rig.Settle();
    EXPECT_EQ(rig.Analytics.Names(), Names{"thanks_popup_review_canceled"});
    EXPECT_TRUE(rig.Gone(ThanksPopupWithReview::PopupName));
    EXPECT_EQ(rig.Review.started, 0);
}

TEST(ParentsCornerViewsTest, TipOpensTheTipPageBehindTheGateAndTracksTheOutcome) {
    struct Case {
        bool gatePassed;
        const char* event;
        size_t opened;
    };
    const Case cases[] = {{true, "thanks_coffe", 1}, {false, "thanks_coffe_canceled", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        // Each case gets a new rig, so events and opened links cannot carry over from the case
        // before.
        ParentsCornerRig rig;
        rig.Open();
        rig.Tap(rig.Corner.tip);
        EXPECT_TRUE(rig.Analytics.events.empty()) << "nothing before the gate answers";
        rig.Gate.Answer(c.gatePassed);
        EXPECT_EQ(rig.Analytics.Names(), Names{c.event});
        EXPECT_EQ(rig.Opener.opened.size(), c.opened);
    }
}

TEST(ParentsCornerViewsTest, BackKeyClosesTheTopPopupFirstThenTheCornerThenReachesTheMenu) {
    ParentsCornerRig rig;
    rig.OpenThanks();
    rig.Analytics.Clear();
    // The stack holds the menu, the corner and the thanks popup, and each press goes to the top
    // one. There is no settling between presses: a popup must give up the back key when it is
    // closed, not when its fade ends.
    rig.BackKey.Click();
    EXPECT_EQ(rig.Analytics.Names(), Names{"thanks_popup_review_canceled"});
    EXPECT_TRUE(rig.Views.IsShown(ForMomsPresenter::ViewName));
    rig.BackKey.Click();
    EXPECT_FALSE(rig.Views.IsShown(ForMomsPresenter::ViewName));
    EXPECT_EQ(rig.Menu.presses, 0);
    rig.BackKey.Click();
    EXPECT_EQ(rig.Menu.presses, 1);
    rig.Settle();
    EXPECT_TRUE(rig.Gone(ForMomsPresenter::ViewName));
    EXPECT_TRUE(rig.Gone(ThanksPopupWithReview::PopupName));
}

TEST(ParentsCornerViewsTest, CloseButtonHidesTheCorner) {
    ParentsCornerRig rig;
    rig.Open();
    rig.Tap(rig.Corner.close);
    rig.Settle();
    EXPECT_TRUE(rig.Gone(ForMomsPresenter::ViewName));
    EXPECT_TRUE(rig.Analytics.events.empty());
    // The one handler left is the menu's; a corner that stayed registered would make this 2 and
    // swallow the next back press.
    EXPECT_EQ(rig.BackButtons.Stack().size(), 1u);
}

TEST(ParentsCornerViewsTest, TouchTargetsAreBigEnough) {
    ParentsCornerRig rig;
    rig.OpenThanks();
    // The last layout ran inside the tap that opened the thanks popup, before the popup was up, so
    // its buttons need another pass. Sizes are compared in canvas units, without the scale factor
    // that Tap applies.
    LayoutCanvases(rig.Root, ScreenSize);
    for (Button* button : {rig.Heart, rig.Corner.oneMore, rig.Corner.thanks, rig.Corner.tip, rig.Corner.close,
                           rig.Corner.review, rig.Corner.thanksClose}) {
        SCOPED_TRACE(button->GetNode().Name());
        const Rect r = button->GetNode().RequireComponent<RectTransform>().rect;
        EXPECT_GE(r.w, CardArt::MinTouch);
        EXPECT_GE(r.h, CardArt::MinTouch);
    }
}

}  // namespace
}  // namespace td::testing
