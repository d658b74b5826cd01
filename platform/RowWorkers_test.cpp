#include "RowWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every row is done exactly once, by a participant within range, whatever
// the band and the number of threads, over many runs on the same workers.
TEST(RowWorkers, EveryRowOnceByAParticipantInRange) {
    RowWorkers workers(4);
    struct Case { int rows, band, maxThreads; };
    const Case cases[] = {{1, 16, 0}, {15, 16, 0}, {16, 16, 0}, {17, 16, 0}, {1000, 16, 0},
                          {1000, 1, 0}, {1000, 7, 2}, {1000, 16, 1}, {999, 1000, 0}, {0, 16, 0}};
    for (int repeat = 0; repeat < 20; ++repeat) {
        for (const Case& c : cases) {
            std::vector<std::atomic<int>> done(std::size_t(std::max(c.rows, 1)));
            std::atomic<int> outOfRange{0};
            const int limit = c.maxThreads > 0 ? c.maxThreads : workers.Threads();
            workers.Run(c.rows, c.band, [&](int participant, int from, int to) {
                if (participant < 0 || participant >= limit) ++outOfRange;
                for (int y = from; y < to; ++y) ++done[std::size_t(y)];
            }, c.maxThreads);
            EXPECT_EQ(outOfRange.load(), 0) << c.rows << " rows in bands of " << c.band;
            for (int y = 0; y < c.rows; ++y)
                ASSERT_EQ(done[std::size_t(y)].load(), 1) << "row " << y << " of " << c.rows << ", band " << c.band;
        }
    }
}

// The workers start once, at the first run that needs them, and are
// reused; a one-thread run starts none.
TEST(RowWorkers, WorkersStartOnceAndAreKept) {
    RowWorkers workers(3);
    const auto nothing = [](int, int, int) {};
    workers.Run(100, 10, nothing, 1);
    EXPECT_EQ(workers.StartedWorkers(), 0);
    workers.Run(100, 10, nothing);
    EXPECT_EQ(workers.StartedWorkers(), 2);
    for (int i = 0; i < 50; ++i) workers.Run(100, 10, nothing);
    EXPECT_EQ(workers.StartedWorkers(), 2);
}

// A participant never holds two bands at once, so it may keep scratch
// space of its own.
TEST(RowWorkers, AParticipantDoesOneBandAtATime) {
    RowWorkers workers(8);
    std::vector<std::atomic<int>> inside(8);
    std::atomic<int> overlaps{0};
    for (int run = 0; run < 50; ++run) {
        workers.Run(2000, 3, [&](int participant, int, int) {
            if (inside[std::size_t(participant)].fetch_add(1) != 0) ++overlaps;
            volatile int spin = 0;
            for (int i = 0; i < 200; ++i) spin = spin + i;
            inside[std::size_t(participant)].fetch_sub(1);
        });
    }
    EXPECT_EQ(overlaps.load(), 0);
}

// Two threads asking the same workers at once, and a run asked from inside
// a band: each still does every one of its rows.
TEST(RowWorkers, RunsAskedAtOnceEachDoTheirRows) {
    RowWorkers workers(4);
    std::atomic<long> total{0};
    const auto ask = [&] {
        for (int i = 0; i < 100; ++i)
            workers.Run(64, 4, [&](int, int from, int to) { total += to - from; });
    };
    std::thread a(ask), b(ask);
    a.join();
    b.join();
    EXPECT_EQ(total.load(), 2L * 100 * 64);

    std::atomic<long> inner{0};
    workers.Run(8, 1, [&](int, int, int) { workers.Run(10, 2, [&](int, int from, int to) { inner += to - from; }); });
    EXPECT_EQ(inner.load(), 8L * 10);
}

}  // namespace
