#pragma once
// Lets a scene object send an event set up with the object: the event name, and optionally one
// parameter (name and text value). UI events of the object call Track or TrackEvent.
#include <string>

#include "engagement/Analytics.h"
#include "engine/scene/Node.h"

namespace td {

class AnalyticsEventHandlerComponent final : public Component {
public:
    void Init(IAnalyticsService& analytics) { _analytics = &analytics; }

    void SetEventName(std::string eventName) { _eventName = std::move(eventName); }
    void SetParameterName(std::string parameterName) { _parameterName = std::move(parameterName); }
    void SetValue(std::string value) { _value = std::move(value); }
    const std::string& EventName() const { return _eventName; }
    const std::string& ParameterName() const { return _parameterName; }
    const std::string& Value() const { return _value; }

    // Sends eventName without parameters.
    void TrackEvent(const std::string& eventName);
    // Sends the configured event: bare when no parameter name is set, else with that one parameter.
    void Track();

private:
    IAnalyticsService& Analytics() const;

    IAnalyticsService* _analytics = nullptr;
    std::string _eventName;
    std::string _parameterName;
    std::string _value;
};

}  // namespace td
