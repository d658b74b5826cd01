/*
 * Shares the rows of a job between the calling thread and a set of sleeping workers, which claim
 * bands from one atomic counter. Run publishes the job under the mutex, raises the generation and
 * wakes the workers; each permitted one copies the job, counts itself in active_ and claims bands
 * until the counter passes the last. The caller claims bands too, then closes the job and waits
 * for active_ to reach zero, because the job points at the caller's function.
 */
#include "RowWorkers.h"

#include <algorithm>
#include <system_error>

namespace {

int ThreadCount(int asked) {
    if (asked > 0) return asked;
    return int(std::min(8u, std::max(1u, std::thread::hardware_concurrency())));
}

}  // namespace

RowWorkers::RowWorkers(int threads) : threads_(ThreadCount(threads)) {}

RowWorkers::~RowWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    // The lock is released before joining, since each worker must retake it to see stop_ and
    // return.
    for (std::thread& t : workers_) t.join();
}

int RowWorkers::StartedWorkers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return int(workers_.size());
}

void RowWorkers::TakeBands(int participant, const Job& job) {
    for (;;) {
        const int b = next_.fetch_add(1, std::memory_order_relaxed);
        if (b >= job.bands) return;
        const int from = b * job.band;
        (*job.f)(participant, from, std::min(job.rows, from + job.band));
    }
}

void RowWorkers::WorkerLoop(int participant) {
    std::uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stop_ || (open_ && generation_ != seen); });
        if (stop_) return;
        seen = generation_;
        // seen is already updated, so a worker beyond the limit sleeps until a later generation
        // instead of spinning on this one.
        if (participant > allowed_) continue;
        const Job job = job_;
        ++active_;
        lock.unlock();
        TakeBands(participant, job);
        lock.lock();
        if (--active_ == 0) finished_.notify_all();
    }
}

void RowWorkers::Run(int rows, int band, const BandFunction& f, int maxThreads) {
    if (rows <= 0) return;
    band = std::max(1, band);
    // The band count rounds up: 100 rows in bands of 16 give (100 + 15) / 16 = 7, the last band
    // holding rows 96..99.
    const Job job{&f, rows, band, (rows + band - 1) / band};
    const int wanted = std::min({maxThreads > 0 ? maxThreads : threads_, threads_, job.bands});
    // The exchange claims the workers. A Run that finds them claimed does its rows here instead of
    // waiting, since a Run inside a band would otherwise wait for itself.
    if (wanted <= 1 || running_.exchange(true, std::memory_order_acquire)) {
        for (int b = 0; b < job.bands; ++b) f(0, b * band, std::min(rows, b * band + band));
        return;
    }
    struct Release {
        std::atomic<bool>& running;
        ~Release() { running.store(false, std::memory_order_release); }
    } release{running_};
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The workers start at the first Run that needs them; where the
        // system gives fewer threads, the rows are shared among those.
        if (!started_) {
            started_ = true;
            while (int(workers_.size()) < threads_ - 1) {
                try {
                    const int participant = int(workers_.size()) + 1;
                    workers_.emplace_back([this, participant] { WorkerLoop(participant); });
                } catch (const std::system_error&) {
                    break;
                }
            }
        }
        job_ = job;
        next_.store(0, std::memory_order_relaxed);
        allowed_ = std::min(wanted - 1, int(workers_.size()));
        open_ = true;
        ++generation_;
    }
    wake_.notify_all();
    TakeBands(0, job);
    std::unique_lock<std::mutex> lock(mutex_);
    // Every band has been taken; a worker that wakes from now on finds the
    // job closed, and those inside it finish the bands they hold.
    open_ = false;
    finished_.wait(lock, [&] { return active_ == 0; });
}
