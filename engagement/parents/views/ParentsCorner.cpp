/*
 * Builds the node trees of the two popups and the menu's heart button, and binds the presenters
 * that drive them. BuildParentsCornerPopup makes the corner card first, then BuildThanksPopup adds
 * the second popup under the same parent, and only then is the corner's presenter bound, because
 * its "thank you" callback needs the finished thanks presenter. The ParentsCorner handle is filled
 * in along the way and holds plain pointers into those trees.
 */
#include "engagement/parents/views/ParentsCorner.h"

#include <vector>

#include "engine/scene/ProceduralArt.h"

namespace td {

namespace {

constexpr Vec2 CornerPanel{1000, 660};
constexpr Vec2 ThanksPanel{780, 520};
constexpr float MessageFont = 40;
constexpr float LineHeight = 58;

// Lines of a wrapped message; empty and unplaced until the label fills them.
std::vector<Text*> AddLines(Node& holder, size_t count, float width, float fontSize, Color ink) {
    std::vector<Text*> lines;
    for (size_t i = 0; i < count; ++i) {
        Node& line = holder.CreateChild("Line." + std::to_string(i));
        // The width is the same one given to CharsPerLine, so wrapping and line size agree; change
        // them together.
        UiRect(line).sizeDelta = {width, LineHeight};
        auto& text = line.AddComponent<Text>();
        text.fontSize = fontSize;
        text.color = ink;
        text.bold = false;
        // The node owns the Text; the list only points at it, for the label that will fill the
        // lines.
        lines.push_back(&text);
    }
    return lines;
}

// Characters that fit a line: Andika's letters average about half the font size across.
size_t CharsPerLine(float width, float fontSize) { return static_cast<size_t>(width / (fontSize * 0.5f)); }

// Fills only the thanks fields of corner. It has to run before ForMomsPresenter is bound, since
// that step reads corner.thanksPopup.
void BuildThanksPopup(Node& parent, const ParentsCornerDeps& deps, ParentsCorner& corner) {
    CardPopupStyle style;
    style.panelSize = ThanksPanel;
    CardPopup card = BuildCardPopup(parent, ThanksPopupWithReview::PopupName, style, deps.tweener, deps.localization);
    Node& panel = *card.panel;
    Node& heart = PlaceChild(panel, "Heart", {132, 132}, {0, 112});
    AddImage(heart, CardArt::HeartShape(), CardArt::Heart, false).preserveAspect = true;

    const float width = ThanksPanel.x - 100;
    Node& text = PlaceChild(panel, "Text", {width, 2 * LineHeight}, {0, 270});
    auto& label = text.AddComponent<WrappedTermLabel>();
    // The limit is cut down to a whole number: 680 wide at font size 38 gives 680 / 19 = 35.8, so
    // 35 characters a line.
    label.Bind(deps.localization, AddLines(text, 2, width, 38, PopupArt::Ink), CharsPerLine(width, 38));
    // This term is fixed, so it is set while building; the corner's message label gets a term from
    // ForMomsPresenter each time a message is shown.
    label.SetTerm("ui_thanks_text", "Thank you for being here! A short review helps other families find us.");

    CardButtonStyle review;
    review.size = {400, CardArt::ButtonHeight};
    review.term = "ui_review_button";
    review.english = "Write a review";
    review.icon = StarSprite();
    corner.review = &BuildCardButton(panel, "Review", {0, ThanksPanel.y - 96}, review, deps.tweener, deps.localization);
    corner.thanksClose = card.close;
    corner.thanksRoot = card.root;

    // ThanksPopupWithReview shows and hides the popup by this same name, so the registration and
    // the presenter must keep using one constant.
    deps.views.Register(ThanksPopupWithReview::PopupName, ParentsCorner::Category, *card.root);
    auto& presenter = card.root->AddComponent<ThanksPopupWithReview>();
    presenter.Bind(deps.analytics, deps.reviewService, deps.views, deps.backButtons, *card.close, *corner.review);
    corner.thanksPopup = &presenter;
}

}  // namespace

ParentsCorner BuildParentsCornerPopup(Node& parent, const ParentsCornerDeps& deps) {
    ParentsCorner corner;
    CardPopupStyle style;
    style.panelSize = CornerPanel;
    style.titleTerm = "ui_parents_corner";
    style.titleEnglish = "Parents' corner";
    CardPopup card = BuildCardPopup(parent, ForMomsPresenter::ViewName, style, deps.tweener, deps.localization);
    corner.root = card.root;
    corner.close = card.close;
    Node& panel = *card.panel;

    // The x offset follows the panel's width: -1000 / 2 + 86 = -414, which keeps the heart at the
    // same distance from the side if the panel is resized.
    Node& heart = PlaceChild(panel, "Heart", {64, 64}, {-CornerPanel.x / 2 + 86, 66});
    AddImage(heart, CardArt::HeartShape(), CardArt::Heart, false).preserveAspect = true;

    // Sizes both the node and the rounded picture made for it. The message inside takes its width
    // from here too: 1000 - 120 = 880 for the well, less 60 gives 820.
    const Vec2 wellSize{CornerPanel.x - 120, 236};
    Node& well = PlaceChild(panel, "Well", wellSize, {0, 256});
    AddImage(well, PopupArt::RoundedRect(static_cast<int>(wellSize.x), static_cast<int>(wellSize.y), 36), CardArt::Well,
             false);
    const float width = wellSize.x - 60;
    // Three lines of 58 need 174 of the well's height of 236. The line count here and in AddLines
    // must match, or the lines and their holder no longer fit each other.
    Node& message = PlaceChild(panel, "Message", {width, 3 * LineHeight}, {0, 256});
    auto& label = message.AddComponent<WrappedTermLabel>();
    // At font size 40 the width of 820 allows 820 / 20 = 41 characters a line. No term is set yet,
    // so the label has no message until the corner is opened.
    label.Bind(deps.localization, AddLines(message, 3, width, MessageFont, PopupArt::Ink),
               CharsPerLine(width, MessageFont));
    corner.message = &label;

    CardButtonStyle oneMore;
    oneMore.size = {320, CardArt::ButtonHeight};
    oneMore.face = CardArt::Sun;
    oneMore.ink = PopupArt::Ink;
    oneMore.term = "ui_one_more_button";
    oneMore.english = "One more";
    oneMore.icon = CardArt::Again();
    corner.oneMore = &BuildCardButton(panel, "OneMore", {0, 438}, oneMore, deps.tweener, deps.localization);

    // Shared by the two bottom buttons and tied to the panel's height: 660 - 92 = 568.
    const float rowY = CornerPanel.y - 92;
    CardButtonStyle thanks;
    thanks.size = {430, CardArt::ButtonHeight};
    thanks.fontSize = 38;
    thanks.face = CardArt::Heart;
    thanks.term = "ui_thanks_button";
    thanks.english = "Say thank you";
    thanks.icon = CardArt::HeartShape();
    corner.thanks = &BuildCardButton(panel, "Thanks", {-232, rowY}, thanks, deps.tweener, deps.localization);
    CardButtonStyle tip;
    tip.size = {430, CardArt::ButtonHeight};
    tip.fontSize = 38;
    tip.term = "ui_tip_button";
    tip.english = "Leave a tip";
    tip.icon = StarSprite();
    // The buttons are placed 232 to either side, 464 apart; at 430 wide each, that leaves a gap of
    // 34 between them.
    corner.tip = &BuildCardButton(panel, "Tip", {232, rowY}, tip, deps.tweener, deps.localization);
    // The tip logic sits on the button's own node, so the two live and go together. Its Bind
    // asserts that tipSku is not empty.
    auto& tipButton = corner.tip->GetNode().AddComponent<ThanksButton>();
    tipButton.Bind(*corner.tip, deps.analytics, deps.purchases, deps.tipSku);
    corner.tipButton = &tipButton;

    deps.views.Register(ForMomsPresenter::ViewName, ParentsCorner::Category, *card.root);
    BuildThanksPopup(parent, deps, corner);

    auto& presenter = card.root->AddComponent<ForMomsPresenter>();
    // A copy of the pointer for the callback below. Capturing corner by reference would leave the
    // callback pointing at a local of this function, while the presenter component lives on its
    // node.
    ThanksPopupWithReview* thanksPopup = corner.thanksPopup;
    // The braces fill ForMomsPresenterDeps by position, so they must follow its field order. The
    // three buttons share one type, so swapping close, thanks and oneMore would still compile.
    presenter.Bind({deps.analytics, deps.askParentalGate, deps.speak, deps.preferences, deps.views, deps.backButtons,
                    deps.localization},
                   label, *card.close, *corner.thanks, *corner.oneMore, [thanksPopup] { thanksPopup->Open(); });
    corner.presenter = &presenter;
    return corner;
}

// Attaches no action to the click; that is left to BindShowButton, which lets the menu be built
// before the corner.
Button& BuildParentsCornerButton(Node& parent, Tweener& tweener) {
    return BuildCornerButton(parent, "ParentsCornerButton", PopupArt::CornerButtonSize, {0, 0}, {36, 32},
                             CardArt::HeartShape(), PopupArt::CornerIcon, tweener);
}

Button& BuildParentsCornerButton(Node& parent, const ParentsCornerButtonDeps& deps) {
    Button& button = BuildParentsCornerButton(parent, deps.tweener);
    deps.corner.BindShowButton(button);
    return button;
}

}  // namespace td
