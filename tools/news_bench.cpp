// Reading time of hostile news feeds at 1 MiB and at the 4 MiB read cap: at
// most linear in the size (a 4 MiB case takes no more than about four times
// its 1 MiB one; the complexity lines report it), and well under 50 ms at
// the cap, the most a news file can cost each time the news window opens.
#include <benchmark/benchmark.h>

#include "fNewsFeed.h"

#include <QString>

namespace {

constexpr int kMiB = 1024 * 1024;

// One item holding `fill` repeated to `bytes` characters, inside its
// description or between its elements.
QString FeedOf(const QString& fill, qsizetype bytes, bool inDescription) {
    QString body;
    body.reserve(bytes + fill.size());
    while (body.size() < bytes) body += fill;
    body.truncate(bytes);
    return inDescription ? QStringLiteral("<rss><channel><item><title>t</title><description>") + body +
                               QStringLiteral("</description></item></channel></rss>")
                         : QStringLiteral("<rss><channel><item>") + body + QStringLiteral("</item></channel></rss>");
}

void ReadFeed(benchmark::State& state, const QString& fill, bool inDescription = true) {
    const QString feed = FeedOf(fill, state.range(0), inDescription);
    for (auto _ : state) {
        std::vector<NewsEntry> entries;
        ReadNewsFeed(feed, entries);
        benchmark::DoNotOptimize(entries);
    }
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Every character an "&" with no ";" after it.
void BM_NewsFeedOfAmpersands(benchmark::State& state) { ReadFeed(state, QStringLiteral("&")); }
BENCHMARK(BM_NewsFeedOfAmpersands)->Arg(kMiB)->Arg(4 * kMiB)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Entities that look almost known ("&#" and a long number, then ";").
void BM_NewsFeedOfNearEntities(benchmark::State& state) { ReadFeed(state, QStringLiteral("&#1234567890;&amp")); }
BENCHMARK(BM_NewsFeedOfNearEntities)->Arg(kMiB)->Arg(4 * kMiB)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// Stray "<" and tag-like text inside the description.
void BM_NewsFeedOfStrayTags(benchmark::State& state) { ReadFeed(state, QStringLiteral("<a <b></c&lt;")); }
BENCHMARK(BM_NewsFeedOfStrayTags)->Arg(kMiB)->Arg(4 * kMiB)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// One item that repeats its title element over and over.
void BM_NewsFeedOfRepeatedTitles(benchmark::State& state) {
    ReadFeed(state, QStringLiteral("<title>x&amp;</title>"), false);
}
BENCHMARK(BM_NewsFeedOfRepeatedTitles)->Arg(kMiB)->Arg(4 * kMiB)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
