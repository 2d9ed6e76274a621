#pragma once
// A calm clock on a button that asks the parental gate: while the gate is locked after a wrong
// answer it shows the time left ("0:25") on a soft badge and the button's face is dimmed; it goes
// when the gate can be opened again. The button still works: a press while locked is refused
// by the gate without a popup.
//
// Node names: <button>/LockClock, <button>/LockClock/Time
#include "engine/scene/Ui.h"
#include "navigation/gate/ParentalGatesModel.h"

namespace td {

class GateLockClock final : public Component {
public:
    // "m:ss" of whole seconds.
    static std::string Format(int seconds);
    void Bind(ParentalGatesModel& gate, Node& badge, Text& time, Node* face);

private:
    Node* _badge = nullptr;
    Text* _time = nullptr;
    Node* _face = nullptr;
    Subscription _left;
};

// Adds the badge over the lower part of button (a UI node) and binds it; face, when given, is dimmed while locked.
GateLockClock& AddGateLockClock(Node& button, ParentalGatesModel& gate, Node* face = nullptr);

}  // namespace td
