#pragma once
// The shared base of the full-screen mini-games: publishes the round being played and whether the
// game is running, so screen switching, music and the game's presenters can follow it.
#include <memory>

#include "core/GameTypes.h"
#include "engine/core/Observable.h"
#include "engine/core/ObservableValue.h"

namespace td {

template <class TRound>
class NewGameBase {
public:
    using RoundPtr = std::shared_ptr<TRound>;

    virtual ~NewGameBase() = default;
    NewGameBase(const NewGameBase&) = delete;
    NewGameBase& operator=(const NewGameBase&) = delete;

    // Empty before the first round and between rounds.
    ReadOnlyObservable<RoundPtr> CurrentRound() const { return CurrentRoundInternal.AsReadOnly(); }
    // True from the game's start until the child leaves it.
    ReadOnlyObservable<bool> IsActive() const { return IsActiveInternal.AsReadOnly(); }
    // Each round completed, by its title; an interrupted round is not one.
    Observable<RoundTitle> RoundsCompleted() const { return RoundsCompletedInternal.AsObservable(); }

protected:
    NewGameBase() : CurrentRoundInternal(RoundPtr{}), IsActiveInternal(false) {}

    ObservableValue<RoundPtr> CurrentRoundInternal;
    ObservableValue<bool> IsActiveInternal;
    Subject<RoundTitle> RoundsCompletedInternal;
};

}  // namespace td
