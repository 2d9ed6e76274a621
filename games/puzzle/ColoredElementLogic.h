#pragma once
// Tinting of digit and shape pictures: a rainbow palette, an on/off switch and the current colour.
#include <optional>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Command.h"
#include "engine/core/Scheduler.h"

namespace td {

class ColoredElementLogic {
public:
    explicit ColoredElementLogic(const FrameScheduler& clock);
    ColoredElementLogic(const ColoredElementLogic&) = delete;
    ColoredElementLogic& operator=(const ColoredElementLogic&) = delete;

    Command<bool> SetActive;
    ReadOnlyObservable<bool> IsActive() const { return _isActive; }
    // The current colour while tinting is on; no colour while it is off.
    ReadOnlyObservable<std::optional<td::Color>> Color() const { return _color; }
    const std::optional<td::Color>& CurrentColor() const { return _currentColor.Value(); }
    const std::vector<td::Color>& Palette() const { return _palette; }

    void AddColor(const td::Color& color) { _palette.push_back(color); }
    void ClearColors() { _palette.clear(); }
    // Picks from the palette with a generator seeded by the whole seconds of running time, so
    // two picks within one second agree.
    void ChangeColor();

private:
    void Recompute();

    const FrameScheduler& _clock;
    std::vector<td::Color> _palette;
    ObservableValue<bool> _isActive{false};
    ObservableValue<std::optional<td::Color>> _currentColor;
    ObservableValue<std::optional<td::Color>> _color;
    Subscriptions _subscriptions;
};

}  // namespace td
