/*
 * Drives the board from round signals by changing the zone models and the draggable model; it
 * touches no scene node itself. A round start lays elements on the zones step by step, a selected
 * main element brings in the picture to drag after a delay, and a drop goes to the round model,
 * whose verdict comes back as a signal. The zones' Mode and GameEllement are the shared state: the
 * lay-out writes them, and the search for the solved zone reads them. Init has to run before any
 * other method, since it stores the pointers they use.
 */
#include "games/puzzle/views/RoundPresenter.h"

#include "engine/core/Errors.h"
#include "engine/core/Log.h"

namespace td {

using Mode = DropZoneModel::DropZoneMode;

void RoundPresenter::Init(PuzzleGameRoundModel& roundModel, DraggableElementModel& draggableElementModel,
                          GameModel& gameModel, SignalBus& signalBus, FrameScheduler& scheduler,
                          std::vector<DropZoneShadowPresenter*> dropZones) {
    // The handlers below call zone->Model() without a check of their own, so a null zone or model
    // has to be caught here.
    for (auto* zone : dropZones) TD_ASSERT(zone && zone->Model(), "every drop zone is built and initialised first");
    // Only pointers are kept, so the models and the scheduler must outlive this component.
    _roundModel = &roundModel;
    _draggable = &draggableElementModel;
    _gameModel = &gameModel;
    _scheduler = &scheduler;
    _dropZones = std::move(dropZones);

    _subscriptions +=
        signalBus.Subscribe<RoundStartingSignal>([this](const RoundStartingSignal& s) { OnRoundStarting(s); });
    _subscriptions +=
        roundModel.RoundEventObservable()
            .Where([](const RoundEventArgs& e) { return e.EventType == RoundEventType::MainEllementSelected; })
            .Subscribe([this](const RoundEventArgs& e) { OnMainElementSelected(e); });
    // A drop is only passed on here. The zone becomes Solved later, if the correct answer signal
    // arrives. A zone without an element is logged with an empty id.
    _subscriptions += draggableElementModel.ReachedObservable().Subscribe([this](const ReachedArgs& args) {
        const auto& zone = args.DropZoneReached;
        const auto& element = zone->GameEllement.Value();
        Log::Info("reached drop zone with {0}, dzid = {1}", element ? element->Id() : std::string(),
                  zone->Id().Value());
        _roundModel->Reached(zone);
    });
    _subscriptions += signalBus.Subscribe<CorrectAnswerSignal>([this](const CorrectAnswerSignal& s) {
        Log::Info("Correct");
        // The signal names an element, not a zone, so the zone is found by what it holds. The
        // search stops at the first match, and nothing changes if no zone holds the element.
        for (auto* zone : _dropZones)
            if (zone->Model()->GameEllement.Value() == s.ElementModel) {
                zone->Model()->Mode.Set(Mode::Solved);
                break;
            }
    });
    _subscriptions += signalBus.Subscribe<IncorrectAnswerSignal>([] { Log::Info("Incorrect"); });
    _subscriptions += signalBus.Subscribe<RoundResultsShownSignal>([this] { CleanScene(); });
    _subscriptions += signalBus.Subscribe<GameInterruptedSignal>([this] { CleanScene(); });
}

void RoundPresenter::OnRoundStarting(const RoundStartingSignal& signal) {
    Log::Info("Round started received, elements count = {0}", signal.RoundItems.size());
    // The scratch picture announces its rounds on the same signal; its set is not a board's.
    if (_gameModel->GameType() == GameType::ScratchPictureDrawing) return;
    // Checked before anything changes, so a round that is too short leaves the board as it was.
    // Surplus elements are accepted but not laid out: with four zones, a fifth is ignored.
    if (signal.RoundItems.size() < _dropZones.size())
        throw ArgumentOutOfRangeException(
            "RoundItems", std::to_string(signal.RoundItems.size()),
            fmt::format("a round needs an element for each of the {} zones", _dropZones.size()));
    // A stop does not end the lay-out, but a new round replaces it: two lay-outs would mix rounds.
    _layoutCounter = 0;
    // The signal is copied into the timer, because the reference is only good during this call.
    _layout = _scheduler->SchedulePeriodic(LayoutStepSeconds, [this, signal] { LayOutNext(signal); });
    // The first zone is filled at once and the rest follow 0.4 s apart, so four zones take 1.2 s
    // in all.
    LayOutNext(signal);
}

void RoundPresenter::LayOutNext(const RoundStartingSignal& signal) {
    // The step after the last zone ends the timer: with four zones that is the call that finds the
    // counter at 4.
    if (_layoutCounter >= _dropZones.size()) {
        _layout.Dispose();
        return;
    }
    auto& zone = *_dropZones[_layoutCounter]->Model();
    // A lay-out left running by a stop may have shown this zone after the board was cleared; a
    // zone must go through Hidden for its views to hear the new Shown.
    if (zone.Mode.Value() != Mode::Hidden) zone.Mode.Set(Mode::Hidden);
    const auto& element = signal.RoundItems[_layoutCounter];
    // The element and the half side must be in place before Shown is set, because views that react
    // to the mode read them then.
    zone.GameEllement.Set(element);
    // A round without half sides, or an element that has none, leaves HalfSide at its earlier
    // value.
    if (signal.HalfModeActiveSides)
        if (auto side = signal.HalfModeActiveSides->Find(element)) zone.HalfSide = *side;
    zone.Mode.Set(Mode::Shown);
    ++_layoutCounter;
}

void RoundPresenter::OnMainElementSelected(const RoundEventArgs& e) {
    Log::Info("Main element selected received");
    // The delay of 1.6 s is longer than the 1.2 s lay-out of four zones. Keeping the timer in
    // _spawnTimer lets CleanScene cancel a spawn that is still waiting.
    _spawnTimer = _scheduler->Schedule(SpawnDelaySeconds, [this, e] { Spawn(e); });
}

void RoundPresenter::Spawn(const RoundEventArgs& e) {
    if (e.RoundItems.empty()) return;
    // The main element is the first in the event's list.
    const auto& main = e.RoundItems.front();
    _draggable->GameEllement.Set(main);
    _draggable->SetReady.Execute();
    std::string key;
    try {
        key = PictureKeyFor(main, e.HalfModeActiveSides);
    } catch (const ArgumentException& error) {
        // Never leave the child without something to drag: the element's own picture will do.
        Log::Error("Puzzle: no picture rule for the element to drag ({}); showing '{}'", error.what(), main->Id());
        key = main->Id();
    }
    _draggable->ShowCommand.Execute(key);
}

std::string RoundPresenter::PictureKeyFor(const GameElementModelPtr& main, const HalfSidesPtr& sides) const {
    TD_ASSERT(main != nullptr, "a picture is chosen for an element");
    // Half sides take precedence over the game type, which is not looked at when they are given.
    if (sides) {
        auto side = sides->Find(main);
        if (!side)
            throw ArgumentOutOfRangeException("HalfModeActiveSides", main->Id(), "the main element has no half side");
        const auto other = HalfElementActiveSideExtensions::GetOther(*side);
        // The zone already shows the main element's own side, so the opposite half is dragged: for
        // Left the key is RightId(), for Right it is LeftId().
        const std::string& key = *side == HalfElementActiveSide::Left ? main->RightId() : main->LeftId();
        // This loop only gathers details for the log and has no effect on the key. The holder
        // stays null when no zone has the element.
        for (const auto& [element, aside] : sides->Entries()) {
            const DropZoneModel* holder = nullptr;
            for (auto* zone : _dropZones)
                if (zone->Model()->GameEllement.Value() == element) {
                    holder = zone->Model().get();
                    break;
                }
            Log::Info("zone id = {0}, zone side = {1} aside = {2}", holder ? holder->Id().Value() : std::string(),
                      holder ? ToString(holder->HalfSide) : std::string_view(), ToString(aside));
        }
        Log::Info("zone = {0} element = {1} sprite = {2}", ToString(*side), ToString(other), key);
        return key;
    }
    auto type = _gameModel->GameType();
    if (!type) throw ArgumentOutOfRangeException("GameType", "none", "no game is running");
    switch (*type) {
        case GameType::Shadows:
        case GameType::Houses:
            return main->Id();
        case GameType::Feed:
            return main->FoodId();
        default:
            throw ArgumentOutOfRangeException("GameType", std::string(ToString(*type)),
                                              fmt::format("can't pick the picture to drag in {}", ToString(*type)));
    }
}

void RoundPresenter::CleanScene() {
    Log::Info("Scene is cleaning... dispossing spawn timer...");
    // The timer goes first, so that a waiting spawn cannot bring the element back onto a cleared
    // board. The zones keep their elements here; only their mode changes.
    _spawnTimer.Dispose();
    _draggable->HideCommand.Execute();
    for (auto* zone : _dropZones) zone->Model()->Mode.Set(Mode::Hidden);
}

}  // namespace td
