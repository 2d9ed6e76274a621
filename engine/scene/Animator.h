#pragma once
// Code-defined animations on a node: named states that turn a normalised time (0..1 through the
// state's length) into a pose. A looping default state runs until a trigger plays another state
// once; then the default state resumes.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Node.h"

namespace td {

class Animator final : public Component {
public:
    struct State {
        std::string name;
        double length = 1;  // seconds
        bool loop = true;
        std::function<void(Node&, float normalizedTime)> apply;
    };

    // Advances on the scheduler's frames for as long as the component lives.
    void Bind(FrameScheduler& scheduler);
    void AddState(State state);  // the first added is the default
    void Play(const std::string& name, float normalizedTime = 0);
    void SetTrigger(const std::string& name) { Play(name); }
    void Update(double dt);

    const std::string& CurrentState() const;
    float NormalizedTime() const { return _time; }

private:
    const State* Find(const std::string& name) const;

    std::vector<State> _states;
    size_t _current = 0;
    float _time = 0;
    Subscription _frames;
};

// Starts the animator's current state at a random point of its cycle, so copies don't move in step.
class RandomAnimatorStart final : public Component {
public:
    void Start(IRandom& random);
};

}  // namespace td
