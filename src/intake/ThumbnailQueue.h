// Makes page thumbnails on worker threads and hands them back strictly in the order they
// were asked for, so the page list is filled page by page exactly as a single-threaded run
// fills it: the calling thread still adds every record, sets every status text and stops at
// the first page that cannot be read, while the pages after it are already being decoded.
//
// Each task carries the name of its page, so that a result is used only for the page it
// was made for.
//
// A page being decoded holds its file and its picture, which for a large PNG or TIFF is
// hundreds of megabytes, so the decodes running together keep to a budget of bytes rather
// than one page per processor: a task says what it is about to hold (Hold::Take) and waits
// while the others already hold too much. The oldest unfinished task never waits, so the
// page the walk needs next always goes ahead, alone if it is larger than the budget.
#pragma once

#include "util/Bitmap.h"
#include "util/OrderedWorkQueue.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <malloc.h>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace pendlar {

class ThumbnailQueue {
    struct Budget {
        std::mutex Mutex;
        std::condition_variable Freed;
        std::uint64_t Limit = 0;
        std::uint64_t Used = 0;
        std::set<std::size_t> Unfinished; // tasks submitted and not yet finished
    };

public:
    // What the decodes ahead may hold together: two A4 pages in colour at 300 dpi, or one
    // page of 4600 x 4600 pixels.
    static constexpr std::uint64_t kDefaultBudget = 64u << 20;

    // One task's share of the budget, given back when the task ends.
    class Hold {
    public:
        // Counts `bytes` more as held by this task, first waiting until they fit beside
        // what the other tasks hold, unless this is the oldest task not finished.
        void Take(std::uint64_t bytes) {
            std::unique_lock lock(budget_.Mutex);
            budget_.Freed.wait(lock, [&] {
                return *budget_.Unfinished.begin() == task_ ||
                       budget_.Used + bytes <= budget_.Limit;
            });
            budget_.Used += bytes;
            held_ += bytes;
        }

        Hold(Budget& budget, std::size_t task) : budget_(budget), task_(task) {}
        ~Hold() {
            {
                std::lock_guard lock(budget_.Mutex);
                budget_.Used -= held_;
                budget_.Unfinished.erase(task_);
            }
            budget_.Freed.notify_all();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

    private:
        Budget& budget_;
        std::size_t task_;
        std::uint64_t held_ = 0;
    };

    // The thumbnail of one page, or nullopt when its file cannot be read as an image.
    using Task = std::function<std::optional<Bitmap>(Hold&)>;

    // threads 0: one per processor; 1: no worker, each task runs when its result is taken.
    explicit ThumbnailQueue(int threads, std::uint64_t budgetBytes = kDefaultBudget)
        : queue_(threads) {
        budget_.Limit = budgetBytes;
        if (queue_.Threaded())
            GiveLargeBuffersBack();
    }

    bool Threaded() const { return queue_.Threaded(); }
    std::size_t Window() const { return queue_.Window(); }
    // Tasks submitted whose results have not been taken.
    std::size_t Pending() const { return queue_.Pending(); }

    // `key` names the task (the page's path); Take hands the result back only for it.
    void Submit(std::string key, Task task) {
        keys_.push_back(std::move(key));
        const std::size_t number = submitted_++;
        {
            std::lock_guard lock(budget_.Mutex);
            budget_.Unfinished.insert(number);
        }
        queue_.Submit([this, number, task = std::move(task)] {
            Hold hold(budget_, number);
            return task(hold);
        });
    }
    // True when the oldest result not yet taken belongs to `key`.
    bool NextIs(const std::string& key) const { return !keys_.empty() && keys_.front() == key; }
    // The result of the oldest task not yet taken, waiting for it; a task's exception is
    // thrown here. Only called when Pending() > 0.
    std::optional<Bitmap> Take() {
        keys_.pop_front();
        return queue_.Take();
    }

private:
    // The allocator keeps what a thread frees for that thread's own next allocations, and
    // raises the size it takes straight from the system to the largest buffer freed so far;
    // every worker would so go on holding the largest page it ever decoded, and the process
    // one page per worker whatever the budget. Buffers from 8 MB up (pages, not rows or
    // thumbnails) are therefore always mapped from the system and given back when freed.
    static void GiveLargeBuffersBack() {
        static const bool once = mallopt(M_MMAP_THRESHOLD, 8 << 20) != 0;
        (void)once;
    }

    Budget budget_; // before the queue: its workers use it until they are joined
    OrderedWorkQueue<std::optional<Bitmap>> queue_;
    std::deque<std::string> keys_; // of the tasks not yet taken, oldest first
    std::size_t submitted_ = 0;
};

} // namespace pendlar
