#pragma once
// A few worker threads kept for the life of their owner, which share out the
// rows of a picture with the thread that asks.
//
// Starting and joining threads for every frame costs more than a small frame
// takes (each start maps and unmaps a stack), most of all on a busy machine,
// so the renderer's owner keeps one RowWorkers and hands it every frame. The
// rows are cut into short bands that the caller and the workers take in
// turn until none is left: a worker the system is slow to wake only leaves
// its bands to the others, and the caller never waits for a worker that has
// not started. Between frames the workers sleep.
//
//   RowWorkers workers;                 // the threads start at the first Run
//   workers.Run(height, 16, [&](int participant, int from, int to) { ... rows from..to-1 ... });
//
// Run returns when every band is done. A Run while another is in progress
// (on another thread, or from inside a band) does all of its rows on its own
// thread. The destructor stops and joins the workers.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class RowWorkers {
public:
    // Rows from..to-1, done by `participant`: 0 is the calling thread, 1 and
    // up the workers; within one Run a participant does one band at a time
    // (for scratch space of its own).
    using BandFunction = std::function<void(int participant, int from, int to)>;

    // threads: the calling thread and the workers together; 0 gives one per
    // core of the machine, at most 8.
    explicit RowWorkers(int threads = 0);
    ~RowWorkers();
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // The most participants a Run has (the caller included).
    int Threads() const { return threads_; }
    // Worker threads running now (they start at the first Run that needs them).
    int StartedWorkers() const;

    // Runs f over rows 0..rows-1 in bands of `band` rows, with at most
    // maxThreads participants (0: Threads()). f must not throw.
    void Run(int rows, int band, const BandFunction& f, int maxThreads = 0);

private:
    struct Job {
        const BandFunction* f;
        int rows, band, bands;
    };
    void WorkerLoop(int participant);
    void TakeBands(int participant, const Job& job);

    const int threads_;
    std::atomic<bool> running_{false};  // one Run at a time uses the workers

    mutable std::mutex mutex_;  // guards what follows (next_ is atomic)
    std::condition_variable wake_, finished_;
    std::vector<std::thread> workers_;
    bool started_ = false;
    bool stop_ = false;
    bool open_ = false;  // the current job may still be joined
    Job job_{};
    std::uint64_t generation_ = 0;
    int allowed_ = 0;  // workers 1..allowed_ may join the current job
    int active_ = 0;   // workers inside the current job
    std::atomic<int> next_{0};  // the next band to take
};
