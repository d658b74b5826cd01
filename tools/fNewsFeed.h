#pragma once
// The news feeds' reader: RSS text in, plain-text entries out, with the word
// filter and the line-to-entry lookup of the news window. Qt Core only, so
// the fuzz target reads feeds through it without the windows.
//
// Safety: feeds are outside input. The reader never interprets their markup:
// titles and descriptions become plain text (tags dropped, entities decoded,
// control characters removed), every text and the number of items are
// capped; links are kept as given and checked only when opened. Reading
// takes time linear in the text's length, and a file is read only up to
// kMaxNewsFileBytes, so the news window's reading of its files at each
// opening has a fixed bound (news_bench: well under 50 ms at the cap).
#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

struct NewsEntry {
    QString Title;        // plain text
    QString Link;         // as the feed gives it (checked only when opened)
    QString Description;  // plain text, one paragraph
};

// Caps on what a feed may bring.
inline constexpr int kMaxNewsItems = 200;          // entries of both files together
inline constexpr int kMaxNewsTitleChars = 300;
inline constexpr int kMaxNewsDescriptionChars = 2000;
inline constexpr int kMaxNewsLinkChars = 2048;     // a longer link is dropped, never cut
inline constexpr qint64 kMaxNewsFileBytes = 4 * 1024 * 1024;  // read and download cap

// Items whose description holds one of these words (any letter case) are
// dropped.
inline const std::array<QString, 14> NewsWordFilter = {
    QStringLiteral("RAVEN"),  QStringLiteral("TOWNSHIP"),    QStringLiteral("KOREA"),    QStringLiteral("SATURN"),
    QStringLiteral("CASSINI"), QStringLiteral("AJAX"),       QStringLiteral("MUSIC"),    QStringLiteral("LINUX"),
    QStringLiteral("GAMES"),  QStringLiteral("GAMING"),      QStringLiteral("GAMER"),    QStringLiteral("LUNAR DEATH"),
    QStringLiteral("HOROSCOPE"), QStringLiteral("HALF MOON BAY")};

// Plain text of a piece of feed text (after the feed's own XML escapes are
// undone): HTML tags dropped, entities decoded (&#39; and the other numeric
// ones, &quot;, &nbsp; as a space, &raquo; as " >>", &amp;, &lt;, &gt;,
// &apos;), line breaks and runs of white space made single spaces, control
// characters removed, trimmed, cut to maxChars.
QString NewsPlainText(const QString& html, int maxChars);

// Reads the items of one RSS text and appends them to entries (up to
// kMaxNewsItems in all). Tags are found wherever they stand (several on one
// line, one element over several lines, any letter case, with attributes);
// CDATA sections are taken as they are; comments are skipped. Only
// <title>, <link> and <description> inside <item> ... </item> make an entry;
// an item not closed by the end of the text is dropped. Malformed text ends
// the reading at the point where it breaks, keeping the items before it.
void ReadNewsFeed(const QString& text, std::vector<NewsEntry>& entries);

// Reads a news file (at most kMaxNewsFileBytes of it, as UTF-8) with
// ReadNewsFeed. False, adding nothing, when it is missing or unreadable.
bool ReadNewsFile(const QString& fileName, std::vector<NewsEntry>& entries);

// True when a downloaded text is an RSS feed (it has a <channel> element).
bool LooksLikeNewsFeed(const QByteArray& data);

// Drops every entry whose description, upper-cased, contains word.
void DropItemsWithWord(std::vector<NewsEntry>& entries, const QString& word);
// DropItemsWithWord for every word of NewsWordFilter, in order.
void ApplyNewsWordFilter(std::vector<NewsEntry>& entries);

// The entry a clicked line of the text box names: the first whose title
// equals the line, else the first whose description contains it; none for
// an empty line or no match.
std::optional<std::size_t> NewsEntryForLine(const std::vector<NewsEntry>& entries, const QString& line);
