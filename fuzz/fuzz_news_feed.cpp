// Any bytes as a downloaded news file: reading never crashes, keeps its
// caps, and gives only plain texts without control characters.
#include "fNewsFeed.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    std::vector<NewsEntry> entries;
    ReadNewsFeed(text, entries);
    if (entries.size() > static_cast<std::size_t>(kMaxNewsItems)) std::abort();
    for (const NewsEntry& e : entries) {
        if (e.Title.size() > kMaxNewsTitleChars || e.Description.size() > kMaxNewsDescriptionChars ||
            e.Link.size() > kMaxNewsLinkChars)
            std::abort();
        for (const QString* t : {&e.Title, &e.Description})
            for (QChar c : *t)
                if (c.unicode() < 0x20) std::abort();
    }
    ApplyNewsWordFilter(entries);
    (void)NewsEntryForLine(entries, text.left(64));
    (void)LooksLikeNewsFeed(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
