/*
 * Puts a small countdown badge on a button and keeps it in step with the gate's remaining lock
 * seconds through one subscription, which shows or hides the badge, rewrites its text and dims the
 * face.
 */
#include "navigation/gate/views/GateLockClock.h"

#include "engine/ui/PopupKit.h"

namespace td {

std::string GateLockClock::Format(int seconds) {
    seconds = std::max(0, seconds);
    // Only the seconds are padded: 65 gives 1:05, 300 gives 5:00, and anything negative gives
    // 0:00.
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

void GateLockClock::Bind(ParentalGatesModel& gate, Node& badge, Text& time, Node* face) {
    _badge = &badge;
    _time = &time;
    _face = face;
    _left = gate.LockSecondsLeft().Subscribe([this](int seconds) {
        const bool locked = seconds > 0;
        _badge->SetActive(locked);
        if (locked) _time->text = Format(seconds);
        // Alpha is set, not scaled, so the images found under the face end at 1 when the lock is
        // over.
        if (_face)
            for (Image* image : _face->GetComponentsInChildren<Image>()) image->color.a = locked ? 0.45f : 1.0f;
    });
}

GateLockClock& AddGateLockClock(Node& button, ParentalGatesModel& gate, Node* face) {
    Node& badge = button.CreateChild("LockClock");
    auto& rt = UiRect(badge);
    rt.anchorMin = rt.anchorMax = {0.5f, 1};  // the button's lower edge
    rt.pivot = {0.5f, 0.5f};
    rt.sizeDelta = {112, 48};
    rt.anchoredPosition = {0, -8};
    AddImage(badge, PopupArt::RoundedRect(112, 48, 24), PopupArt::Paper, false);
    Node& timeNode = CreateStretchedChild(badge, "Time");
    auto& time = timeNode.AddComponent<Text>();
    time.fontSize = 34;
    time.color = PopupArt::Ink;
    auto& clock = button.AddComponent<GateLockClock>();
    clock.Bind(gate, badge, time, face);
    return clock;
}

}  // namespace td
