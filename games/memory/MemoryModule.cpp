/*
 * Connects the memory game to the app's menu, screen, idle hints and autoplay. The menu card's
 * toggles store a size in the game and its set buttons start a board with it, while the screen
 * built later shows whichever round the game publishes. Both the autoplay driver and the idle hint
 * read that round's cards next to the screen's card nodes, index by index, and act only while the
 * round is in Playing. The driver remembers pictures by place, whereas the hint looks straight at
 * the card ids.
 */
#include "games/memory/MemoryModule.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

#include "content/ElementSets.h"
#include "core/ElementSetArt.h"
#include "engine/localization/Localization.h"
#include "engine/scene/ViewUtilities.h"
#include "engine/ui/MenuArt.h"
#include "games/memory/MemoryMenu.h"

namespace td {

namespace {

const Color MemoryColor{0.86f, 0.9f, 1.0f, 1};

// The menu options and the driver's Pick both take their names from here, so they must keep
// matching; Size12 gives "Size.12".
std::string OptionName(MemoryGameSize size) { return "Size." + std::to_string(static_cast<int>(size)); }

std::string CheckPlan(const std::vector<std::string>& args) {
    // memory:SET:SIZE, SIZE a board's card count
    int cards = 0;
    bool ok = args.size() == 2;
    if (ok) {
        const std::string& n = args[1];
        // The parse must consume the whole text, so "12x" fails although 12 was read. Empty text
        // leaves cards at 0, which is not a board size. The set name is not checked here.
        ok = std::from_chars(n.data(), n.data() + n.size(), cards).ptr == n.data() + n.size() &&
             IsValid(static_cast<MemoryGameSize>(cards));
    }
    return ok ? "" : "a memory plan is memory:SET:SIZE with SIZE one of 4, 6, 8, 10, 12, 16, 20";
}

// Turns cards as a child with a good memory does: a known pair when it has seen one, else a new card.
class MemoryDriver final : public AutoplayDriver {
public:
    // at and stoi throw on a missing or non-numeric size, so the order needs the form CheckPlan
    // accepts.
    MemoryDriver(const MemoryModule& module, const AutoplayOrder& order)
        : _module(module), _order(order), _size(static_cast<MemoryGameSize>(std::stoi(order.args.at(1)))) {}

    bool Running() const override { return _module.IsActive().Value(); }
    int RoundsDone() const override { return _module.Completed(); }
    MenuPick Pick() const override { return {{OptionName(_size)}, _order.set}; }
    const Node* ExitButton() const override { return _module.Screen().exitButton; }

    void Play(AutoplayHand& hand) override {
        auto round = _module.Game().CurrentRound().Value();
        // Only between turns: not while a pair is being judged, turned back or cleared.
        if (!round || round->CurrentState().Value() != MemoryRound::State::Playing) return;
        // The pointer serves only as an identity and is never dereferenced. A new board has other
        // cards in the same places, so old memories would mislead.
        if (round.get() != _board) {
            _board = round.get();
            _seen.clear();
        }
        const auto& cards = round->Cards();
        const auto& places = _module.Screen().cards;
        std::vector<size_t> open, hidden;
        for (size_t i = 0; i < cards.size() && i < places.size(); ++i) {
            if (cards[i]->IsFound.Value()) continue;
            if (cards[i]->IsOpened.Value()) {
                // Reached only in Playing, so the opening preview of all cards teaches the player
                // nothing.
                _seen[i] = cards[i]->ID();
                open.push_back(i);
            } else {
                hidden.push_back(i);
            }
        }
        if (open.size() >= 2 || hidden.empty()) return;
        // An empty string means the place has not been seen yet, so it must not count as a match
        // between two unseen places.
        auto known = [&](size_t i) { auto it = _seen.find(i); return it == _seen.end() ? std::string() : it->second; };
        // With `mistakes` the player forgets what it saw for this turn and picks blindly.
        bool forget = hand.Roll() < _order.mistakes;
        std::optional<size_t> pick;
        if (!forget) {
            if (open.size() == 1) {
                for (size_t i : hidden)
                    if (known(i) == cards[open[0]]->ID()) pick = i;
            } else {
                // With nothing open, looks for two hidden places remembered with the same picture
                // and turns the first. If places 1 and 6 match, this turn picks 1, and the next
                // one finds 6 through the branch above.
                for (size_t i = 0; i < hidden.size() && !pick; ++i)
                    for (size_t j = i + 1; j < hidden.size() && !pick; ++j)
                        if (!known(hidden[i]).empty() && known(hidden[i]) == known(hidden[j])) pick = hidden[i];
            }
            // No known match, so turn a place not seen before, which adds to what the player
            // knows.
            if (!pick)
                for (size_t i : hidden)
                    if (known(i).empty()) {
                        pick = i;
                        break;
                    }
        }
        // Normally only a forgetful turn gets here, since otherwise either a match or an unseen
        // place exists. hidden is not empty at this point, so the upper bound is at least 0.
        if (!pick) pick = hidden[static_cast<size_t>(hand.Range(0, static_cast<int>(hidden.size()) - 1))];
        // Without a tappable rectangle nothing is tapped and no choice is kept; a later call picks
        // afresh.
        if (auto r = hand.Tappable(places[*pick])) {
            hand.Tap(r->Center());
            hand.Pause(0.3);
        }
    }

private:
    const MemoryModule& _module;
    AutoplayOrder _order;
    MemoryGameSize _size;
    const void* _board = nullptr;         // the board whose cards _seen remembers
    std::map<size_t, std::string> _seen;  // card place -> picture, as the player saw them turned
};

}  // namespace

std::vector<std::string> MemorySets() { return {ElementSets::Farm, ElementSets::Africa, ElementSets::Dinosaurs}; }

// The callbacks stored in the card refer to the game directly, so it must outlive the card and its
// copies.
GameCard MemoryCard(MemoryGame& game) {
    GameCard card;
    card.type = GameType::Memory;
    card.color = MemoryColor;
    // Two card backs and a turned card with its picture.
    card.art.pictures.push_back({"farm_4", {0.56f, 0.2f, 0.38f, 0.6f}});
    card.art.drawn.push_back({MenuArt::CardGridIcon(2, 1), {0.04f, 0.18f, 0.52f, 0.64f}, Color::White()});
    card.art.drawn.push_back({MenuArt::RoundedCard(), {0.55f, 0.18f, 0.4f, 0.64f}, Color::White()});
    const auto table = MemoryGameSettings::Default();
    MemoryGame* memory = &game;
    for (MemoryGameSize size : AllMemoryGameSizes) {
        const MemoryGameSetting* setting = table.Find(size);
        // Shared ownership keeps the model alive as long as the callback, and lets the callback be
        // copied as std::function requires.
        auto toggle = std::make_shared<MemoryGameDifficultyToggleModel>(game, size);
        card.options.push_back({OptionName(size),
                                MenuArt::CardGridIcon(static_cast<int>(size), setting ? setting->rowCount : 1),
                                [memory, size] { return memory->Size() == size; },
                                [toggle](bool on) { toggle->Toggled(on); }});
    }
    for (const std::string& set : MemorySets()) {
        // The value-initialised size is 0, so each click uses the size chosen by then, not the one
        // current when the card was built.
        auto start = std::make_shared<StartMemoryGameButtonModel>(game, set, MemoryGameSize{});
        card.choices.push_back({set, MemoryColor, ElementSetArt(set), [start] { start->Click(); }});
    }
    return card;
}

std::vector<GamePlanRules> MemoryPlans() {
    GamePlanRules rules{"memory", GameType::Memory, CheckPlan, {}};
    // Every size once, the sets taking turns.
    auto sets = MemorySets();
    // With three sets, the first, fourth and seventh sizes get the first set, the second and fifth
    // the second, and the rest the third.
    size_t i = 0;
    for (MemoryGameSize size : AllMemoryGameSizes)
        rules.everyPlan.push_back(fmt::format("memory:{}:{}", sets[i++ % sets.size()], static_cast<int>(size)));
    return {rules};
}

MemoryModule::MemoryModule(const GameServices& services)
    : _services(services), _game(services.setProvider, services.signalBus, services.scheduler, services.random) {
    // _subscriptions is the class's last member, so it is destroyed first and the callback cannot
    // touch a destroyed counter.
    _subscriptions += _game.RoundsCompleted().Subscribe([this](const RoundTitle&) { ++_completed; });
}

void MemoryModule::Build(const GameStage& stage) {
    auto& canvas = stage.makeCanvas("Memory Canvas", 4);
    const GameServices* services = &_services;
    _screen = BuildMemoryScreen(canvas, {_services.tweener, _game, _services.sprites,
                                         [services](const std::string& term) {
                                             services->speak(services->localization.Translate(term));
                                         },
                                         _services.playCue});
}

std::optional<Observable<bool>> MemoryModule::RoundPresent() const {
    // Turns false between boards as well, because the game clears the finished round before
    // starting the next.
    return _game.CurrentRound().AsObservable().Select([](const MemoryRoundPtr& r) { return r != nullptr; });
}

std::optional<HintGesture> MemoryModule::IdleHint(Vec2) const {
    auto round = _game.CurrentRound().Value();
    if (!round || round->CurrentState().Value() != MemoryRound::State::Playing) return std::nullopt;
    const auto& cards = round->Cards();
    // Empty until Build has filled the screen; count is then 0 and no hint is given.
    const auto& places = _screen.cards;
    // With one card open, its partner; else the first card still face down.
    const size_t count = std::min(cards.size(), places.size());
    std::vector<size_t> open;
    for (size_t i = 0; i < count; ++i)
        if (cards[i]->IsOpened.Value() && !cards[i]->IsFound.Value()) open.push_back(i);
    if (open.size() >= 2) return std::nullopt;  // the pair is being judged
    std::optional<size_t> pick;
    for (size_t i = 0; i < count && !pick; ++i) {
        if (cards[i]->IsOpened.Value() || cards[i]->IsFound.Value()) continue;
        // With a "farm_4" card open, cards with other ids are passed over until its face-down
        // partner is reached; with none open, the first face-down card is taken.
        if (open.empty() || cards[i]->ID() == cards[open.front()]->ID()) pick = i;
    }
    if (!pick) return std::nullopt;
    auto at = TappableRect(places[*pick]);
    if (!at) return std::nullopt;
    return HintGesture::Taps({at->Center()});
}

// The driver keeps a reference to this module and must not outlive it.
std::unique_ptr<AutoplayDriver> MemoryModule::MakeDriver(GameType, const AutoplayOrder& order) {
    return std::make_unique<MemoryDriver>(*this, order);
}

}  // namespace td
