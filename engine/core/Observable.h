/*
 * Builds streams from functions that are run anew for each subscriber. Subscribing wraps the
 * handlers in a sink and gives it to the stream's producer, which pushes values and at most one
 * ending into it. An operator is a producer that subscribes to its source and hands that
 * subscription to the outgoing sink, so ending the outer stream ends the chain above it. Subjects
 * keep their current subscribers in slots and deliver to them directly. Handlers may subscribe,
 * dispose or send again during delivery, and much of the ordering here exists for that.
 */
#pragma once
// A small push-based reactive layer: streams (Observable), hot sources (Subject) and the
// operators the games use. Everything runs on the frame thread; nothing here locks.
//
// Ownership: a producer owns the sink of each subscription; the Subscription handed to the
// caller holds it weakly. So a finished stream frees itself and nothing keeps a dead owner alive.
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Subscription.h"

namespace td {

// The value of streams that only signal that something happened.
struct Unit {
    bool operator==(const Unit&) const = default;
};

namespace detail {
// Rethrowing is the way to reach the exception's type and message. A null pointer logs nothing.
inline void ReportUnhandledError(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const std::exception& e) {
        Log::Error(fmt::format("Unhandled stream error: {}", e.what()));
    } catch (...) {
        Log::Error("Unhandled stream error");
    }
}
}  // namespace detail

// The relay of one subscription: forwards until stopped (completed, failed or disposed).
template <class T>
class Sink : public std::enable_shared_from_this<Sink<T>> {
public:
    using NextFn = std::function<void(const T&)>;
    using ErrorFn = std::function<void(std::exception_ptr)>;
    using CompletedFn = std::function<void()>;

    Sink(NextFn next, ErrorFn error, CompletedFn completed)
        : _next(std::move(next)), _error(std::move(error)), _completed(std::move(completed)) {}

    void Next(const T& value) {
        if (_stopped) return;
        // The handler may make the producer drop its last reference, so this one keeps the sink
        // alive until the call is over.
        auto keep = this->shared_from_this();
        // A handler may end its own subscription; its function must outlive the call.
        ++_depth;
        struct Leave {
            Sink& sink;
            ~Leave() {
                // Runs on a throw as well. Calls can nest when a handler causes another value, and
                // only the outermost one may release the handlers.
                if (--sink._depth == 0 && sink._stopped) sink.Release();
            }
        } leave{*this};
        if (_next) _next(value);
    }
    void Error(std::exception_ptr error) {
        if (_stopped) return;
        auto keep = this->shared_from_this();
        // Set before anything else is called, so a value or a second ending that arrives from
        // inside the handler is ignored.
        _stopped = true;
        auto handler = std::move(_error);
        // The source is let go before the handler runs, so a handler that subscribes again does
        // not overlap with the old subscription.
        _upstream.Dispose();
        if (handler) handler(error);
        else detail::ReportUnhandledError(error);
        // The handlers hold whatever they captured, often the next sink down, so dropping them
        // lets a finished chain free itself.
        Release();
    }
    void Completed() {
        if (_stopped) return;
        auto keep = this->shared_from_this();
        _stopped = true;
        auto handler = std::move(_completed);
        _upstream.Dispose();
        if (handler) handler();
        Release();
    }
    // The producer's own resources, ended with the sink.
    void SetUpstream(Subscription upstream) {
        // A producer may finish the sink before it gets to hand over its resources. They are then
        // ended at once, since no later ending would do it.
        if (_stopped) upstream.Dispose();
        else _upstream = std::move(upstream);
    }
    // Ends the subscription without calling the error or completion handler.
    void Dispose() {
        if (_stopped) return;
        auto keep = this->shared_from_this();
        _stopped = true;
        _upstream.Dispose();
        Release();
    }
    bool IsStopped() const { return _stopped; }

private:
    void Release() {
        // Clearing a std::function while it runs would destroy its captures under it.
        if (_depth > 0) return;  // done when the running handler returns
        _next = nullptr;
        _error = nullptr;
        _completed = nullptr;
    }

    NextFn _next;
    ErrorFn _error;
    CompletedFn _completed;
    Subscription _upstream;
    bool _stopped = false;
    int _depth = 0;
};

template <class T>
using SinkPtr = std::shared_ptr<Sink<T>>;

template <class T>
class Observable;

template <class T>
struct IsObservable : std::false_type {};
template <class T>
struct IsObservable<Observable<T>> : std::true_type {};

template <class T>
class Observable {
public:
    using ValueType = T;
    using Producer = std::function<void(const SinkPtr<T>&)>;

    Observable() = default;  // never yields, never completes
    explicit Observable(Producer producer) : _producer(std::move(producer)) {}

    static Observable Create(Producer producer) { return Observable(std::move(producer)); }
    static Observable Never() { return Observable(); }
    static Observable Empty() {
        return Observable([](const SinkPtr<T>& sink) { sink->Completed(); });
    }
    // The value is kept in the producer, so each subscriber gets it, followed by the completion.
    // If the handler disposes the sink during Next, the completion is ignored.
    static Observable Return(T value) {
        return Observable([value = std::move(value)](const SinkPtr<T>& sink) {
            sink->Next(value);
            sink->Completed();
        });
    }
    static Observable Throw(std::exception_ptr error) {
        return Observable([error](const SinkPtr<T>& sink) { sink->Error(error); });
    }

    // onNext may take the value or nothing.
    template <class F>
    Subscription Subscribe(F&& onNext, std::function<void(std::exception_ptr)> onError = {},
                           std::function<void()> onCompleted = {}) const {
        // The sink is shared from birth because its methods call shared_from_this, which needs an
        // owning shared_ptr.
        return SubscribeSink(std::make_shared<Sink<T>>(AdaptNext(std::forward<F>(onNext)), std::move(onError),
                                                       std::move(onCompleted)));
    }

    Subscription SubscribeSink(const SinkPtr<T>& sink) const {
        // The producer runs inside this call, so a stream such as Return delivers its values
        // before the caller has its Subscription.
        if (_producer) _producer(sink);
        if (sink->IsStopped()) return {};
        // The weak pointer means that holding the Subscription does not keep the sink and its
        // handlers alive; disposing after the sink is gone does nothing.
        return Subscription([weak = std::weak_ptr<Sink<T>>(sink)] {
            if (auto s = weak.lock()) s->Dispose();
        });
    }

    // --- operators ---

    template <class F, class U = std::decay_t<std::invoke_result_t<F, const T&>>>
    Observable<U> Select(F f) const {
        // A copy, so the new stream stays usable after this object is gone; the other operators do
        // the same.
        auto source = *this;
        return Observable<U>([source, f](const SinkPtr<U>& out) {
            // The source's sink holds out strongly through these handlers, while out holds only a
            // Subscription back, which is weak. That avoids an ownership cycle.
            out->SetUpstream(source.Subscribe([out, f](const T& v) { out->Next(f(v)); }, ForwardError(out),
                                              ForwardCompleted(out)));
        });
    }

    template <class P>
    Observable Where(P predicate) const {
        auto source = *this;
        return Observable([source, predicate](const SinkPtr<T>& out) {
            out->SetUpstream(source.Subscribe(
                [out, predicate](const T& v) {
                    if (predicate(v)) out->Next(v);
                },
                ForwardError(out), ForwardCompleted(out)));
        });
    }

    Observable DistinctUntilChanged() const {
        auto source = *this;
        return Observable([source](const SinkPtr<T>& out) {
            // Made inside the producer, so each subscriber has its own memory of the last value.
            // The values 1, 1, 2, 1 give 1, 2, 1, because only neighbours are compared.
            auto last = std::make_shared<std::optional<T>>();
            out->SetUpstream(source.Subscribe(
                [out, last](const T& v) {
                    if (*last && **last == v) return;
                    *last = v;
                    out->Next(v);
                },
                ForwardError(out), ForwardCompleted(out)));
        });
    }

    Observable Take(size_t count) const {
        auto source = *this;
        return Observable([source, count](const SinkPtr<T>& out) {
            // Completes without subscribing, so the source's side effects do not run.
            if (count == 0) {
                out->Completed();
                return;
            }
            auto left = std::make_shared<size_t>(count);
            out->SetUpstream(source.Subscribe(
                [out, left](const T& v) {
                    if (*left == 0) return;
                    // Counted before the value is passed on, so a value caused by the handler sees
                    // the new count. Take(2) on 1, 2, 3 goes from 2 to 1 to 0, completes after the
                    // 2, and drops the 3.
                    --*left;
                    out->Next(v);
                    if (*left == 0) out->Completed();
                },
                ForwardError(out), ForwardCompleted(out)));
        });
    }

    Observable First() const { return Take(1); }

    Observable Skip(size_t count) const {
        auto source = *this;
        return Observable([source, count](const SinkPtr<T>& out) {
            // Counts per subscriber: Skip(2) on 1, 2, 3, 4 passes on 3 and 4.
            auto left = std::make_shared<size_t>(count);
            out->SetUpstream(source.Subscribe(
                [out, left](const T& v) {
                    if (*left > 0) {
                        --*left;
                        return;
                    }
                    out->Next(v);
                },
                ForwardError(out), ForwardCompleted(out)));
        });
    }

    // Ends (completes) at the first value of other.
    template <class U>
    Observable TakeUntil(Observable<U> other) const {
        auto source = *this;
        return Observable([source, other](const SinkPtr<T>& out) {
            Subscriptions both;
            // Subscribed before the source, so if other yields at once, nothing of the source is
            // seen. No completion handler is given: if other completes without a value, the source
            // simply runs on.
            both += other.Subscribe([out](const U&) { out->Completed(); }, ForwardError(out));
            // other has already ended the stream, so the source is not subscribed to.
            if (out->IsStopped()) return;
            both += source.Subscribe([out](const T& v) { out->Next(v); }, ForwardError(out), ForwardCompleted(out));
            // Shared because a std::function must be copyable, and its copies have to refer to the
            // same pair of subscriptions.
            auto holder = std::make_shared<Subscriptions>(std::move(both));
            out->SetUpstream(Subscription([holder] { holder->Clear(); }));
        });
    }

    // Runs a side effect for each value, before passing it on.
    template <class F>
    Observable Do(F f) const {
        auto source = *this;
        return Observable([source, f](const SinkPtr<T>& out) {
            out->SetUpstream(source.Subscribe(
                [out, f](const T& v) {
                    // If f throws, the value is not passed on.
                    f(v);
                    out->Next(v);
                },
                ForwardError(out), ForwardCompleted(out)));
        });
    }

    // Subscribes to the stream made from each value, one after another value (no ordering guarantee
    // between inner streams); completes when this and every inner stream have completed.
    template <class F, class Inner = std::decay_t<std::invoke_result_t<F, const T&>>,
              class U = typename Inner::ValueType>
    Observable<U> SelectMany(F f) const {
        auto source = *this;
        return Observable<U>([source, f](const SinkPtr<U>& out) {
            struct State {
                Subscriptions inner;
                // Starts at 1 for the source itself. With two values it rises to 3; the source and
                // the two inner streams each take one off, and the last to complete reaches 0 and
                // completes out.
                int active = 1;
            };
            auto state = std::make_shared<State>();
            auto done = [out, state] {
                if (--state->active == 0) out->Completed();
            };
            // Set before subscribing, because values may arrive during the Subscribe call and end
            // out, which must then be able to clear the inner streams.
            out->SetUpstream(Subscription([state] { state->inner.Clear(); }));
            state->inner += source.Subscribe(
                [out, f, state, done](const T& v) {
                    // Raised before the inner Subscribe, since an inner stream may complete within
                    // that call. Counting afterwards could bring the total to 0 while the source
                    // is still running.
                    ++state->active;
                    // An error in an inner stream ends the whole result at once.
                    state->inner += f(v).Subscribe([out](const U& u) { out->Next(u); }, ForwardError(out), done);
                },
                ForwardError(out), done);
        });
    }

    template <class U>
    Observable<U> Cast() const {
        return Select([](const T& v) { return static_cast<U>(v); });
    }

    Observable<Unit> AsUnit() const {
        return Select([](const T&) { return Unit{}; });
    }

    template <class U>
    static std::function<void(std::exception_ptr)> ForwardError(const SinkPtr<U>& out) {
        return [out](std::exception_ptr e) { out->Error(e); };
    }
    template <class U>
    static std::function<void()> ForwardCompleted(const SinkPtr<U>& out) {
        return [out] { out->Completed(); };
    }

private:
    template <class F>
    static std::function<void(const T&)> AdaptNext(F&& f) {
        // A handler that can be called both ways gets the value, since this form is tried first.
        if constexpr (std::is_invocable_v<F, const T&>) {
            return std::function<void(const T&)>(std::forward<F>(f));
        } else {
            static_assert(std::is_invocable_v<F>, "a handler takes the value or nothing");
            // mutable lets a handler with changing state of its own be called.
            return [g = std::forward<F>(f)](const T&) mutable { g(); };
        }
    }

    Producer _producer;
};

// A hot source: each value reaches the subscribers present when it is sent; nothing is replayed.
// A subscriber added while a value is being delivered does not receive that value.
template <class T>
class Subject {
public:
    // The state is shared so that a running delivery can outlive the subject, and streams can
    // refer to it weakly.
    Subject() : _state(std::make_shared<State>()) {}
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    Subject(Subject&&) = default;
    Subject& operator=(Subject&&) = default;

    void OnNext(const T& value) const {
        // A handler may destroy the subject; this copy keeps the slots valid until the loop ends.
        auto state = _state;
        if (state->completed) return;
        struct Emitting {
            State& state;
            explicit Emitting(State& s) : state(s) { ++state.emitting; }
            ~Emitting() {
                // Slots are removed only when the outermost delivery is over, because removal
                // would shift the indexes that a running loop relies on.
                if (--state.emitting == 0) state.Compact();
            }
        } emitting(*state);  // a throwing handler must not leave the subject marked busy
        // Fixed before the first handler runs, so subscribers added during delivery lie beyond it
        // and wait for the next value.
        const size_t count = state->slots.size();
        for (size_t i = 0; i < count; ++i) {
            // Copied, and reached by index, because a handler that subscribes may make the vector
            // reallocate.
            auto slot = state->slots[i];
            // Checked for each value: an earlier handler in this same loop may have disposed this
            // subscriber.
            if (slot->active) slot->sink->Next(value);
        }
    }
    void OnCompleted() const {
        auto state = _state;
        if (state->completed) return;
        // Set first, so a handler that subscribes again gets a completion at once instead of a
        // slot that would never be served.
        state->completed = true;
        // Works on a copy because each completed sink disposes its upstream, which compacts the
        // real list during the loop.
        auto slots = state->slots;
        for (auto& slot : slots)
            if (slot->active) slot->sink->Completed();
    }
    void OnError(std::exception_ptr error) const {
        auto state = _state;
        if (state->completed) return;
        // The error itself is not stored: whoever subscribes later gets a completion.
        state->completed = true;
        auto slots = state->slots;
        for (auto& slot : slots)
            if (slot->active) slot->sink->Error(error);
    }

    Observable<T> AsObservable() const {
        // Weak, so a stream handed out does not keep the subject's subscribers alive. Once the
        // subject is gone, a new subscription neither yields nor completes.
        std::weak_ptr<State> weak = _state;
        return Observable<T>([weak](const SinkPtr<T>& sink) {
            auto state = weak.lock();
            if (!state) return;
            if (state->completed) {
                sink->Completed();
                return;
            }
            // The slot holds the sink strongly; this is the ownership by the producer that keeps a
            // subscription running.
            auto slot = std::make_shared<Slot>(Slot{sink, true});
            state->slots.push_back(slot);
            sink->SetUpstream(Subscription([weak, weakSlot = std::weak_ptr<Slot>(slot)] {
                auto s = weakSlot.lock();
                if (!s) return;
                // Marked first, so a delivery under way skips it; the removal itself waits if such
                // a delivery is running.
                s->active = false;
                if (auto st = weak.lock(); st && st->emitting == 0) st->Compact();
            }));
        });
    }

    template <class F>
    Subscription Subscribe(F&& onNext) const {
        return AsObservable().Subscribe(std::forward<F>(onNext));
    }

    bool HasObservers() const {
        // Slots disposed during a delivery may still be in the list, so its size would not answer
        // this.
        for (auto& slot : _state->slots)
            if (slot->active) return true;
        return false;
    }

private:
    struct Slot {
        SinkPtr<T> sink;
        bool active;
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        int emitting = 0;
        bool completed = false;
        void Compact() {
            std::erase_if(slots, [](const std::shared_ptr<Slot>& s) { return !s->active; });
        }
    };
    std::shared_ptr<State> _state;
};

// Values of all sources, as they come; completes when all have completed.
template <class T>
Observable<T> Merge(std::vector<Observable<T>> sources) {
    return Observable<T>([sources](const SinkPtr<T>& out) {
        auto left = std::make_shared<size_t>(sources.size());
        auto holder = std::make_shared<Subscriptions>();
        // Handed over before the loop, so an ending in the middle of subscribing clears the
        // sources already taken.
        out->SetUpstream(Subscription([holder] { holder->Clear(); }));
        // With no source, the count below would never reach 0.
        if (sources.empty()) {
            out->Completed();
            return;
        }
        for (auto& source : sources) {
            // An earlier source may have failed, or the handler may have disposed the result,
            // while it was being subscribed.
            if (out->IsStopped()) break;
            *holder += source.Subscribe([out](const T& v) { out->Next(v); },
                                        [out](std::exception_ptr e) { out->Error(e); },
                                        [out, left] {
                                            // Only completions are counted; an error from one
                                            // source ends the merged stream without waiting for
                                            // the rest.
                                            if (--*left == 0) out->Completed();
                                        });
        }
    });
}

template <class T, class... More>
Observable<T> Merge(Observable<T> first, More... more) {
    // The element type comes from the first stream, and the others must fit in a vector of that
    // type.
    return Merge(std::vector<Observable<T>>{std::move(first), std::move(more)...});
}

// Once both have yielded, every value of either yields f(latest a, latest b).
template <class A, class B, class F, class R = std::decay_t<std::invoke_result_t<F, const A&, const B&>>>
Observable<R> CombineLatest(Observable<A> a, Observable<B> b, F f) {
    return Observable<R>([a, b, f](const SinkPtr<R>& out) {
        struct State {
            std::optional<A> a;
            std::optional<B> b;
            int completed = 0;
            Subscriptions subscriptions;
        };
        auto state = std::make_shared<State>();
        out->SetUpstream(Subscription([state] { state->subscriptions.Clear(); }));
        auto emit = [out, state, f] {
            // With f adding, a yielding 1, b yielding 10 and then a yielding 2 gives 11 and 12;
            // the first 1 alone gives nothing.
            if (state->a && state->b) out->Next(f(*state->a, *state->b));
        };
        auto done = [out, state] {
            // A source that has completed still lends its latest value, so the result goes on
            // until both are done.
            if (++state->completed == 2) out->Completed();
        };
        // Subscribed before b, so if both yield at once, only the last of a's immediate values is
        // paired with b's first.
        state->subscriptions += a.Subscribe(
            [state, emit](const A& v) {
                state->a = v;
                emit();
            },
            [out](std::exception_ptr e) { out->Error(e); }, done);
        state->subscriptions += b.Subscribe(
            [state, emit](const B& v) {
                state->b = v;
                emit();
            },
            [out](std::exception_ptr e) { out->Error(e); }, done);
    });
}

// The latest values of all sources, once each has yielded.
template <class T>
Observable<std::vector<T>> CombineLatest(std::vector<Observable<T>> sources) {
    return Observable<std::vector<T>>([sources](const SinkPtr<std::vector<T>>& out) {
        struct State {
            std::vector<std::optional<T>> latest;
            size_t completed = 0;
            Subscriptions subscriptions;
        };
        auto state = std::make_shared<State>();
        // One empty place for each source, filled by index, so the order of the result follows the
        // sources and not the arrival.
        state->latest.resize(sources.size());
        out->SetUpstream(Subscription([state] { state->subscriptions.Clear(); }));
        // Completes without yielding, unlike WhenAll, which gives an empty list first.
        if (sources.empty()) {
            out->Completed();
            return;
        }
        for (size_t i = 0; i < sources.size(); ++i) {
            state->subscriptions += sources[i].Subscribe(
                [out, state, i](const T& v) {
                    state->latest[i] = v;
                    std::vector<T> all;
                    all.reserve(state->latest.size());
                    for (auto& l : state->latest) {
                        // A source that has not yielded yet holds back the whole list.
                        if (!l) return;
                        all.push_back(*l);
                    }
                    out->Next(all);
                },
                [out](std::exception_ptr e) { out->Error(e); },
                [out, state] {
                    if (++state->completed == state->latest.size()) out->Completed();
                });
        }
    });
}

// The last value of each source once all have completed (sources that complete empty give nothing).
template <class T>
Observable<std::vector<T>> WhenAll(std::vector<Observable<T>> sources) {
    return Observable<std::vector<T>>([sources](const SinkPtr<std::vector<T>>& out) {
        struct State {
            std::vector<std::optional<T>> last;
            size_t completed = 0;
            Subscriptions subscriptions;
        };
        auto state = std::make_shared<State>();
        state->last.resize(sources.size());
        out->SetUpstream(Subscription([state] { state->subscriptions.Clear(); }));
        // Sources 1, 2 and 3 ending with 3, nothing and 5 give {3, 5}, so a position in the result
        // matches its source only if each one yielded.
        auto finish = [out, state] {
            std::vector<T> all;
            for (auto& l : state->last)
                if (l) all.push_back(*l);
            out->Next(all);
            out->Completed();
        };
        if (sources.empty()) {
            finish();
            return;
        }
        for (size_t i = 0; i < sources.size(); ++i) {
            // Each value overwrites the one before, leaving the last. An error ends the result at
            // once, and the values gathered so far are not passed on.
            state->subscriptions += sources[i].Subscribe([state, i](const T& v) { state->last[i] = v; },
                                                         [out](std::exception_ptr e) { out->Error(e); },
                                                         [state, finish] {
                                                             // The count is compared with the number of places,
                                                             // so finish runs on the completion of the last
                                                             // source.
                                                             if (++state->completed == state->last.size()) finish();
                                                         });
        }
    });
}

}  // namespace td
