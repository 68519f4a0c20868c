#include "platform/posted.h"

#include "platform/runtime.h"

namespace tav {

bool CompletionQueue::Post(Completion c) {
    {
        std::lock_guard lock(mutex_);
        if (closed_ || !c) return false;
        queue_.push_back(std::move(c));
    }
    posted_.notify_all();
    return true;
}

bool CompletionQueue::WaitForPosts(std::chrono::milliseconds max) const {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, max, [this] { return !queue_.empty() || closed_; }) && !queue_.empty();
}

size_t CompletionQueue::RunPosted() {
    std::deque<Completion> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& c : batch) c();
    return batch.size();
}

void CompletionQueue::Close() {
    std::deque<Completion> dropped;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        dropped.swap(queue_);
    }
    // Dropped outside the lock: a completion's captures may post nothing, but may
    // own things whose destructors take time.
}

size_t CompletionQueue::waiting() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

namespace detail {

void RegisterPostedWait(SequenceTask& task) { task.wait = WaitKind::Posted; }

void ResumePostedWaiters(std::vector<std::weak_ptr<SequenceTask>>& waiters) {
    auto list = std::move(waiters);
    waiters.clear();
    for (auto& w : list) {
        auto task = w.lock();
        // A stopped or finished task has no owner any more; one that moved on to
        // another wait is not ours to resume.
        if (!task || task->done || task->running || task->stopRequested || !task->owner ||
            task->wait != WaitKind::Posted)
            continue;
        task->owner->runtime().RunTask(*task);
    }
}

}  // namespace detail

}  // namespace tav
