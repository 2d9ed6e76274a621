/*
 * Test doubles for a falling box's scene and for speech, shared by the numbers tests. The view
 * moves nothing: it keeps an ordered text list of requests beside the latest values, so a test can
 * check both order and result. The speech fake stamps utterances with the scheduler's time and
 * holds the observers of observed speech until the test ends it, which puts the length of speech
 * under the test's control.
 */
#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/ISpeechService.h"
#include "engine/core/Scheduler.h"
#include "games/numbers/Parachute.h"

namespace td::testing {

// Records every request of the box to its scene, as text, in order.
class RecordingParachuteView final : public IParachuteView {
public:
    void SetVisible(ParachutePart part, bool visible) override {
        Calls.push_back(std::string(visible ? "show " : "hide ") + PartName(part));
        // The enum value is the index, so the parts must number 0 to 4 to fit the five entries.
        Visible[static_cast<size_t>(part)] = visible;
    }
    void SetPosition(const Vec3& position) override {
        Position = position;
        Calls.push_back("position");
    }
    void MoveTo(const Vec3& to, float seconds) override {
        MoveTarget = to;
        MoveSecs = seconds;
        Calls.push_back("move");
    }
    void Punch(ParachutePunch target, const PunchSettings& punch) override {
        Punches.emplace_back(target, punch);
        Calls.push_back(target == ParachutePunch::CanopyRotation ? "punch canopy"
                        : target == ParachutePunch::BoxScale     ? "punch box"
                                                                 : "punch picture");
    }
    void Play(ParachuteSound sound) override {
        Calls.push_back(sound == ParachuteSound::Landed ? "sound landed" : "sound opened");
    }
    void SpawnBurst(const Vec3& at) override {
        Bursts.push_back(at);
        Calls.push_back("burst");
    }
    void Destroy() override { Calls.push_back("destroy"); }

    bool IsVisible(ParachutePart part) const { return Visible[static_cast<size_t>(part)]; }
    bool AnythingVisible() const {
        for (bool v : Visible)
            if (v) return true;
        return false;
    }

    static const char* PartName(ParachutePart part) {
        switch (part) {
            case ParachutePart::Digits: return "digits";
            case ParachutePart::Box: return "box";
            case ParachutePart::Picture: return "picture";
            case ParachutePart::Digit: return "digit";
            case ParachutePart::Canopy: return "canopy";
        }
        // Reached just for a value outside the enumerators; without it the function would end with
        // no result.
        return "?";
    }

    std::vector<std::string> Calls;
    std::vector<std::pair<ParachutePunch, PunchSettings>> Punches;
    std::vector<Vec3> Bursts;
    Vec3 Position{};
    Vec3 MoveTarget{};
    float MoveSecs = 0;
    bool Visible[5] = {true, true, true, true, true};  // a fresh copy of the template shows everything
};

// Speech that records what is said; each SpeakObservable ends when the test calls FinishUtterance.
class FakeSpeech final : public ISpeechService {
public:
    explicit FakeSpeech(FrameScheduler& scheduler) : _scheduler(scheduler) {}

    void Speak(const std::string& text) override { Said.push_back({text, _scheduler.Now(), false}); }
    void Speak(const std::string& text, IAudioSource*) override { Speak(text); }
    Observable<std::string> SpeakObservable(const std::string& text) override {
        // The text is recorded by the function handed to Observable, not by this call. It copies
        // text but holds this, so the fake must outlive the observable.
        return Observable<std::string>([this, text](const SinkPtr<std::string>& sink) {
            Said.push_back({text, _scheduler.Now(), true});
            _pending.push_back(sink);
        });
    }
    // Ends every utterance spoken with SpeakObservable so far.
    void FinishUtterance() {
        // The list is moved out first: an observer that asks for new speech while being told adds
        // to the fresh _pending, and that utterance stays open until the next call.
        auto pending = std::move(_pending);
        _pending.clear();
        for (auto& sink : pending) {
            sink->Next("done");
            sink->Completed();
        }
    }

    struct Utterance {
        std::string Text;
        double At;
        bool Observed;  // spoken through SpeakObservable
    };
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& u : Said) texts.push_back(u.Text);
        return texts;
    }
    std::vector<Utterance> Said;

private:
    FrameScheduler& _scheduler;
    std::vector<SinkPtr<std::string>> _pending;
};

}  // namespace td::testing
