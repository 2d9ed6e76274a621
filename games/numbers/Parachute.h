#pragma once
// One box of the numbers round: floats down on its parachute, lands on a shelf, opens when tapped and
// bursts when removed after opening. The model runs the box's state machine and the flight's timing;
// the scene side implements IParachuteView to show it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "core/RoundStateMachine.h"
#include "engine/core/Math.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Scheduler.h"
#include "games/numbers/Keyboard.h"

namespace td {

// What a box is made with: the catalog set and the element whose picture it carries.
struct ParachuteInfo {
    ParachuteInfo(std::string setId, std::string elementId)
        : SetId(std::move(setId)), ElementId(std::move(elementId)) {}
    std::string SetId;
    std::string ElementId;
};

enum class ParachutePart : std::int32_t { Digits = 0, Box = 1, Picture = 2, Digit = 3, Canopy = 4 };
enum class ParachuteSound : std::int32_t { Landed = 0, Opened = 1 };
enum class ParachutePunch : std::int32_t { CanopyRotation = 0, BoxScale = 1, PictureHolderScale = 2 };

// The box's scene side. Every call is a request to show something; none calls back into the model.
class IParachuteView {
public:
    virtual ~IParachuteView() = default;
    virtual void SetVisible(ParachutePart part, bool visible) = 0;
    virtual void SetPosition(const Vec3& position) = 0;
    // Tween with the default easing; the model itself reports the arrival after `seconds`.
    virtual void MoveTo(const Vec3& to, float seconds) = 0;
    virtual void Punch(ParachutePunch target, const PunchSettings& punch) = 0;
    virtual void Play(ParachuteSound sound) = 0;
    virtual void SpawnBurst(const Vec3& at) = 0;
    // The box's scene object goes away.
    virtual void Destroy() = 0;
};

class Parachute final {
public:
    enum class State : std::int32_t {
        Disposed = 0,
        Flying = 1,
        BoxClosed = 2,
        Innactive = 3,
        BoxOpened = 4,
        DisposingDemo = 5,
    };
    enum class Trigger : std::int32_t {
        StartFly = 0,
        DestinationReached = 1,
        BoxTouched = 2,
        Dispose = 3,
        Created = 4,
    };

    static constexpr float FlightSecs = 2.0f;
    static constexpr PunchSettings CanopySway{{0.0f, 0.0f, 12.0f}, 2.0f, 4, 1.0f};
    static constexpr PunchSettings LandingPunch{{1.2f, 1.2f, 1.2f}, 0.4f, 10, 1.0f};
    static constexpr PunchSettings OpeningPunch{{0.3f, 0.3f, 0.3f}, 1.0f, 2, 0.6f};

    // A null view shows nothing (tests of the round's logic). The box starts Innactive and at once
    // moves to Disposed, hiding all its art.
    Parachute(FrameScheduler& scheduler, ParachuteInfo info, std::shared_ptr<IParachuteView> view = nullptr);
    Parachute(const Parachute&) = delete;
    Parachute& operator=(const Parachute&) = delete;

    const ParachuteInfo& Info() const { return _info; }
    // Set after each completed transition, to the state the machine rests in.
    ReadOnlyObservable<State> CurrentState() const { return _round.CurrentState(); }
    const Vec3& Position() const { return _position; }

    void SetPosition(const Vec3& position);
    // Falls from `from` to `to` (z = 0) over FlightSecs.
    void StartFly(Vec2 from, Vec2 to);
    // A tap on the box; only a landed, closed box opens.
    void Touch() { Send(Trigger::BoxTouched); }
    // Any trigger but StartFly, which needs its points; one the current state refuses is logged.
    void Send(Trigger trigger);
    // The box's scene object is removed: it sends itself Dispose (an opened box bursts) and goes away.
    void Remove();

private:
    using Machine = RoundStateMachine<State, Trigger>::Machine;
    struct Flight {
        Vec3 From;
        Vec3 To;
    };

    void HideAll();
    void Fly(const Flight& flight);
    void Land();
    void Open();

    FrameScheduler& _scheduler;
    ParachuteInfo _info;
    std::shared_ptr<IParachuteView> _view;
    Vec3 _position{};
    Subscription _arrival;
    bool _removed = false;
    RoundStateMachine<State, Trigger> _round{State::Innactive, State::Disposed};
    Machine& _sm = _round.Table();  // the table, for the box's own actions
};

std::string_view ToString(Parachute::State state);
std::string_view ToString(Parachute::Trigger trigger);

using ParachutePtr = std::shared_ptr<Parachute>;
// Makes a box, with its scene copy, from its info.
using ParachuteFactory = std::function<ParachutePtr(const ParachuteInfo&)>;

}  // namespace td
