#pragma once
// The child lock: while it is on the game keeps the whole screen and the keyboard, and a request
// to close (the window's close button, Alt+F4, the back key at the top menu) asks the parental
// gate first. Turning it on needs nothing more than reaching the settings; turning it off needs
// the gate. A termination signal is not a close request and is never held.
#include <functional>

#include "engine/core/Command.h"
#include "engine/core/ObservableValue.h"
#include "engine/core/Preferences.h"

namespace td {

class ChildLockModel {
public:
    static constexpr const char* Key = "settings.childLock";
    // One answer per ask: true for the right one.
    using AskGate = std::function<Observable<bool>()>;

    // forcedOn (a kiosk's --child-lock) turns the lock on for this run without changing the setting.
    ChildLockModel(IPreferences& preferences, AskGate askGate, bool forcedOn = false);
    ChildLockModel(const ChildLockModel&) = delete;
    ChildLockModel& operator=(const ChildLockModel&) = delete;

    ReadOnlyObservable<bool> Enabled() const { return _enabled; }
    // The settings switch: on at once, off only after the gate.
    void RequestSet(bool on);
    // Quits at once when the lock is off; otherwise asks the gate and quits on the right answer.
    void RequestClose();
    // The app may end now.
    const Command<>& QuitApproved() const { return _quit; }
    bool GateOpen() const { return _asking; }

private:
    void Store(bool on);

    IPreferences& _preferences;
    AskGate _askGate;
    ObservableValue<bool> _enabled{false};
    Command<> _quit;
    bool _asking = false;
    Subscription _answer;
};

}  // namespace td
