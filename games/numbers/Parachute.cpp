#include "games/numbers/Parachute.h"

#include "engine/core/Errors.h"

namespace td {

namespace {
// Stands in for the scene in logic-only use.
class NullParachuteView final : public IParachuteView {
public:
    void SetVisible(ParachutePart, bool) override {}
    void SetPosition(const Vec3&) override {}
    void MoveTo(const Vec3&, float) override {}
    void Punch(ParachutePunch, const PunchSettings&) override {}
    void Play(ParachuteSound) override {}
    void SpawnBurst(const Vec3&) override {}
    void Destroy() override {}
};
}  // namespace

Parachute::Parachute(FrameScheduler& scheduler, ParachuteInfo info, std::shared_ptr<IParachuteView> view)
    : _scheduler(scheduler),
      _info(std::move(info)),
      _view(view ? std::move(view) : std::make_shared<NullParachuteView>()) {
    using S = State;
    using T = Trigger;
    // Dispose takes two steps from BoxOpened: the first enters DisposingDemo and bursts, the
    // second enters Disposed and hides the art, after which StartFly is accepted again. Flying has
    // one way out, so neither a tap nor Dispose moves a falling box.
    _sm.Permit({
        // from            trigger                to
        {S::Innactive,     T::Created,            S::Disposed},
        {S::Disposed,      T::StartFly,           S::Flying},
        {S::Flying,        T::DestinationReached, S::BoxClosed},
        {S::BoxClosed,     T::BoxTouched,         S::BoxOpened},
        {S::BoxOpened,     T::Dispose,            S::DisposingDemo},
        {S::DisposingDemo, T::Dispose,            S::Disposed},
    });
    _sm.OnEntry(S::Disposed, [this] { HideAll(); });
    // The cast throws if the parameter isn't a Flight, which is why Send asserts against a bare
    // StartFly.
    _sm.OnEntry(S::Flying, [this](const Machine::Transition& t) { Fly(std::any_cast<const Flight&>(t.Parameter)); });
    // Tied to leaving Flying, so the landing effects come before the BoxClosed entry action.
    _sm.OnExit(S::Flying, [this] { Land(); });
    _sm.OnEntry(S::BoxClosed, [this] { _view->SetVisible(ParachutePart::Box, true); });
    _sm.OnEntry(S::BoxOpened, [this] { Open(); });
    _sm.OnEntry(S::DisposingDemo, [this] { _view->SpawnBurst(_position); });
    // The rested state, not the destination: an outer transition completes after any nested one.
    _round.PublishSettledStates();
    _round.WarnOnRefused();

    _view->SetVisible(ParachutePart::Canopy, true);
    // Fired last, once the actions are registered; otherwise entering Disposed would not run
    // HideAll.
    _sm.Fire(T::Created);
}

void Parachute::SetPosition(const Vec3& position) {
    _position = position;
    _view->SetPosition(position);
}

void Parachute::StartFly(Vec2 from, Vec2 to) {
    _sm.Fire(Trigger::StartFly, Flight{{from.x, from.y, 0.0f}, {to.x, to.y, 0.0f}});
}

void Parachute::Send(Trigger trigger) {
    TD_ASSERT(trigger != Trigger::StartFly, "use StartFly(from, to): the flight needs its points");
    _sm.Fire(trigger);
}

void Parachute::Remove() {
    if (_removed) return;
    _removed = true;
    _arrival.Dispose();  // a removed box never lands
    // Sent while the view still has its scene object, because an opened box shows its burst
    // through it.
    _sm.Fire(Trigger::Dispose);
    _view->Destroy();
}

void Parachute::HideAll() {
    _view->SetVisible(ParachutePart::Digits, false);
    _view->SetVisible(ParachutePart::Box, false);
    _view->SetVisible(ParachutePart::Picture, false);
    _view->SetVisible(ParachutePart::Digit, false);
    _view->SetVisible(ParachutePart::Canopy, false);
}

void Parachute::Fly(const Flight& flight) {
    SetPosition(flight.From);
    _view->SetVisible(ParachutePart::Canopy, true);
    _view->SetVisible(ParachutePart::Box, true);
    _view->SetVisible(ParachutePart::Picture, false);
    _view->Punch(ParachutePunch::CanopyRotation, CanopySway);
    _view->MoveTo(flight.To, FlightSecs);
    // `to` is copied: flight belongs to the transition's parameter, while the callback runs 2
    // seconds later.
    _arrival = _scheduler.Schedule(FlightSecs, [this, to = flight.To] {
        if (_sm.State() != State::Flying) return;  // already landed by hand
        // MoveTo moves just the picture, so the model takes its landing place here, before the
        // trigger; a later burst spawns at this position.
        _position = to;
        _sm.Fire(Trigger::DestinationReached);
    });
}

void Parachute::Land() {
    _view->SetVisible(ParachutePart::Canopy, false);
    _view->SetVisible(ParachutePart::Box, true);
    _view->Punch(ParachutePunch::BoxScale, LandingPunch);
    _view->Play(ParachuteSound::Landed);
}

void Parachute::Open() {
    _view->SetVisible(ParachutePart::Box, false);
    _view->SetVisible(ParachutePart::Picture, true);
    _view->Play(ParachuteSound::Opened);
    _view->Punch(ParachutePunch::PictureHolderScale, OpeningPunch);
}

namespace {
// Listed in the enum's numeric order, so Innactive, value 3, stands fourth; a renumbered enum
// needs the same change here.
constexpr auto StateNames = NamesUpTo<Parachute::State::DisposingDemo>(
    "Disposed", "Flying", "BoxClosed", "Innactive", "BoxOpened", "DisposingDemo");
constexpr auto TriggerNames = NamesUpTo<Parachute::Trigger::Created>(
    "StartFly", "DestinationReached", "BoxTouched", "Dispose", "Created");
}  // namespace

std::string_view ToString(Parachute::State state) { return NameIn(StateNames, state); }
std::string_view ToString(Parachute::Trigger trigger) { return NameIn(TriggerNames, trigger); }

}  // namespace td
