#pragma once
// Work finished off the game loop comes back to it through a completion queue.
//
// Any thread may Post a completion; the frame loop runs what was posted right
// after the pointer events, in the order posted. A worker keeps the queue by a
// shared pointer, so a post that arrives after its runtime is gone is dropped
// instead of touching freed memory.
//
// A result that a completion delivers is a Pending<T>. A timed sequence waits
// for it with `co_await WaitForResult(pending)`: it resumes at the point where
// completions run, and only while its owner lives (a sequence stops with its
// object, and a stopped sequence is never resumed).
//
//   Sequence Ask() {
//       Pending<WebResult> answer = WebGet(runtime(), "TavorinVersionCode.txt");
//       WebResult r = co_await WaitForResult(answer);
//       ...
//   }

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "platform/sequence.h"

namespace tav {

class CompletionQueue {
public:
    using Completion = std::function<void()>;

    // From any thread. False when the queue is closed (its runtime has ended).
    bool Post(Completion c);
    // On the game loop: runs what was posted before the call, in order. What these
    // completions post in turn waits for the next call.
    size_t RunPosted();
    // Drops what is waiting and refuses further posts.
    void Close();
    size_t waiting() const;
    // Blocks until something is posted (or `max` passes); true when something waits.
    // For tools and tests that have nothing else to do; the game loop never waits.
    bool WaitForPosts(std::chrono::milliseconds max) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable posted_;
    std::deque<Completion> queue_;
    bool closed_ = false;
};

namespace detail {
// Marks the task as waiting for a posted result.
void RegisterPostedWait(SequenceTask& task);
// Resumes the waiting tasks that still wait and whose owner still lives.
void ResumePostedWaiters(std::vector<std::weak_ptr<SequenceTask>>& waiters);
}  // namespace detail

// A value that arrives later, on the game loop. Copies share the same result.
template <class T>
class Pending {
public:
    Pending() : state_(std::make_shared<State>()) {}

    bool ready() const { return state_->value.has_value(); }
    // Only once ready.
    const T& value() const { return *state_->value; }

    // On the game loop: sets the result (the first one counts) and resumes the
    // sequences waiting for it.
    void Resolve(T v) const {
        if (state_->value) return;
        state_->value = std::move(v);
        detail::ResumePostedWaiters(state_->waiters);
    }

private:
    template <class U>
    friend struct ResultAwaiter;
    struct State {
        std::optional<T> value;
        std::vector<std::weak_ptr<SequenceTask>> waiters;
    };
    std::shared_ptr<State> state_;
};

template <class T>
struct ResultAwaiter {
    Pending<T> pending;
    bool await_ready() const noexcept { return pending.ready(); }
    void await_suspend(Sequence::Handle h) const {
        SequenceTask& task = *h.promise().task;
        detail::RegisterPostedWait(task);
        pending.state_->waiters.push_back(task.weak_from_this());
    }
    T await_resume() const { return pending.value(); }
};

// Waits in a sequence for a pending result and gives it.
template <class T>
ResultAwaiter<T> WaitForResult(Pending<T> p) {
    return ResultAwaiter<T>{std::move(p)};
}

}  // namespace tav
