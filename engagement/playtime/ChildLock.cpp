/*
 * Holds the lock's state in an observable and a saved preference, and sends switching off and
 * closing through the gate, whose right answer leads to Store or to the quit command.
 */
#include "engagement/playtime/ChildLock.h"

#include "engine/core/Log.h"

namespace td {

ChildLockModel::ChildLockModel(IPreferences& preferences, AskGate askGate, bool forcedOn)
    : _preferences(preferences), _askGate(std::move(askGate)) {
    // forcedOn reaches only the observable; the saved preference keeps its value until Store runs.
    _enabled.Set(forcedOn || _preferences.GetBool(Key, false));
}

void ChildLockModel::Store(bool on) {
    _enabled.Set(on);
    _preferences.SetBool(Key, on);
    _preferences.Save();
    Log::Info("ChildLock: {}", on ? "on" : "off");
}

void ChildLockModel::RequestSet(bool on) {
    if (on == _enabled.Value()) return;
    if (on) {
        Store(true);
        return;
    }
    _asking = true;
    _answer = _askGate().Subscribe([this](bool right) {
        // Cleared before the answer is judged, so a wrong answer also ends the wait.
        _asking = false;
        if (right) Store(false);
    });
}

void ChildLockModel::RequestClose() {
    if (!_enabled.Value()) {
        _quit.Execute();
        return;
    }
    // A second close while the gate is up (a mashed Alt+F4) just keeps the same question.
    if (_asking) return;
    Log::Info("ChildLock: a close request waits for the gate");
    _asking = true;
    _answer = _askGate().Subscribe([this](bool right) {
        _asking = false;
        if (right) _quit.Execute();
    });
}

}  // namespace td
