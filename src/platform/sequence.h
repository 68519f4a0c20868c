#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Blink() {
//       sprite->enabled = false;
//       co_await Wait(0.5f);          // resumes on the first frame at or after 0.5 s
//       sprite->enabled = true;
//   }
//   StartSequence(Blink());
//
// A started sequence runs synchronously up to its first wait. Only the runtime
// resumes it, on the game loop; several sequences interleave at their waits.
// Awaiting another Sequence runs it as a child and continues when it ends.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace tav {

class Component;
class Runtime;

// Posted: waiting for a result that a completion delivers (platform/posted.h).
// Sequence: waiting for another started sequence to end, which wakes it.
enum class WaitKind : uint8_t { None, Time, Frame, Until, EndOfFrame, Posted, Sequence };

// Bookkeeping of one started sequence (its root and the child it currently waits in).
struct SequenceTask : std::enable_shared_from_this<SequenceTask> {
    std::coroutine_handle<> root;
    std::coroutine_handle<> leaf;
    Component* owner = nullptr;
    Runtime* runtime = nullptr;  // where it runs: its waits count this runtime's time
    WaitKind wait = WaitKind::None;
    double wakeTime = 0;
    uint64_t wakeFrame = 0;
    std::function<bool()> until;
    bool running = false;
    bool stopRequested = false;
    bool done = false;
    std::vector<std::weak_ptr<SequenceTask>> endWaiters;  // tasks in WaitFor on this one
};

class Sequence {
public:
    struct promise_type {
        SequenceTask* task = nullptr;
        std::coroutine_handle<> continuation;
        // The component a member sequence belongs to: the compiler hands `*this` to
        // the promise first (and, for a free sequence, its first parameter, so one
        // whose first parameter is a component belongs to that component).
        const Component* self = nullptr;

        promise_type() = default;
        template <class Self, class... Args>
            requires std::is_base_of_v<Component, std::remove_cvref_t<Self>>
        explicit promise_type(Self& s, Args&...) : self(&s) {}

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& p = h.promise();
                if (p.continuation) {
                    p.task->leaf = p.continuation;
                    return p.continuation;
                }
                p.task->done = true;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            Reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { Reset(); }

    // Awaiting a sequence from another runs it as a child of the same task.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
        auto& child = h_.promise();
        child.task = parent.promise().task;
        child.continuation = parent;
        child.task->leaf = h_;
        return h_;
    }
    void await_resume() const noexcept {}

    Handle Release() { return std::exchange(h_, {}); }
    bool valid() const { return static_cast<bool>(h_); }
    // The component the sequence belongs to, if it is a member sequence.
    const Component* belongsTo() const { return h_ ? h_.promise().self : nullptr; }

private:
    void Reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// A started sequence seen from outside: whether it has ended.
class SequenceHandle {
public:
    SequenceHandle() = default;
    explicit SequenceHandle(std::weak_ptr<SequenceTask> t) : task_(std::move(t)) {}
    bool Running() const {
        auto t = task_.lock();
        return t && !t->done;
    }
    bool Done() const { return !Running(); }
    const std::weak_ptr<SequenceTask>& task() const { return task_; }

private:
    std::weak_ptr<SequenceTask> task_;
};

namespace detail {
// Registers the wait of the innermost running coroutine of a task.
void RegisterTimeWait(SequenceTask& task, double seconds);
void RegisterFrameWait(SequenceTask& task);
void RegisterEndOfFrameWait(SequenceTask& task);
void RegisterUntilWait(SequenceTask& task, std::function<bool()> cond);
void RegisterSequenceWait(SequenceTask& task, const SequenceHandle& awaited);
}  // namespace detail

struct Wait {
    explicit Wait(double s) : seconds(s) {}
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::RegisterTimeWait(*h.promise().task, seconds); }
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::RegisterFrameWait(*h.promise().task); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const { detail::RegisterEndOfFrameWait(*h.promise().task); }
    void await_resume() const noexcept {}
};

// Resumes once the condition holds; does not wait at all if it already does.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> c) : cond(std::move(c)) {}
    std::function<bool()> cond;
    bool await_ready() const { return cond(); }
    void await_suspend(Sequence::Handle h) { detail::RegisterUntilWait(*h.promise().task, std::move(cond)); }
    void await_resume() const noexcept {}
};

// Waits for a sequence started elsewhere: does not wait if it has ended (or was
// never started); otherwise the awaited sequence, when it ends or is stopped, wakes
// this one, which resumes in the frame's sequence step.
struct WaitForSequence {
    SequenceHandle awaited;
    bool await_ready() const { return awaited.Done(); }
    void await_suspend(Sequence::Handle h) const { detail::RegisterSequenceWait(*h.promise().task, awaited); }
    void await_resume() const noexcept {}
};
inline WaitForSequence WaitFor(SequenceHandle h) { return WaitForSequence{std::move(h)}; }

}  // namespace tav
