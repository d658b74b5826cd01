#pragma once
// The news window: Moon news from two RSS files, "moon.rss" and "lunar.rss",
// in the user's data folder. "Get News" fetches them from the maker's news
// server; a click on an item's title or description opens its page through
// the maker's redirect page.
//
// The reader, the word filter, the click and the addresses are plain
// functions below; TRSSNews only shows their results and routes the clicks.
//
// Safety: feeds are outside input. The reader never interprets their markup:
// titles and descriptions become plain text (tags dropped, entities decoded,
// control characters removed), every text and the number of items are
// capped, and an item's link is opened only when it is an http or https
// address, percent-encoded into the redirect address.
#include "SkinForm.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <vector>

class TMemo;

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

// The maker's news server: the settings value "NewsServer" when it is an
// http or https address, else the maker's own placeholder address. No
// trailing "/".
QString NewsServer();
// The address of a news file on a server: server + "/grouper/rsscache/" + name.
QString NewsFileUrl(const QString& server, const QString& name);
// The redirect address of an item's link: server + "/redirect.php?file=" +
// the link percent-encoded; empty when the link is not an http or https
// address with a host.
QString NewsRedirectUrl(const QString& server, const QString& link);
// The folder of the news files (the user's data folder).
QString NewsFolder();

// The files the window reads and fetches, in that order.
inline const std::array<QString, 2> NewsFileNames = {QStringLiteral("moon.rss"), QStringLiteral("lunar.rss")};

class TRSSNews : public TSkinForm {
public:
    TRSSNews();

    // Reads both news files afresh and shows their items.
    void DisplayNews();
    // Reads one news file into the entries, filters and shows them all.
    void OpenRSSFile(const QString& FileName);
    // Fetches one news file from the news server into the news folder;
    // the old file is replaced only by a complete news feed. False (with
    // the reason in why) otherwise.
    bool DownloadFile(const QString& Name, QString* why = nullptr);
    // The "Get News" click: fetches both files (never twice at once), says
    // in one box when something failed, then shows the news.
    void lblGetNewsClick();
    // A click on the text box at a point of its viewport.
    void OpenItemAt(const QPoint& viewportPos);

    std::vector<NewsEntry> Entries;
    // Where the files are fetched from and read (tests set their own).
    QString Server;
    QString Folder;
    bool Downloading() const { return downloading_; }

    TImage *imgTop = nullptr, *imgBottom = nullptr, *imgLeft = nullptr, *imgRight = nullptr;
    TImage *imgGetNews = nullptr, *imgMinimise = nullptr, *imgExit = nullptr;
    TMemo* reRSSNews = nullptr;
    TProgressBar* ProgressBar1 = nullptr;
    TLabel *lblGetNews = nullptr, *lblMinimise = nullptr, *lblExit = nullptr, *lblTitle = nullptr;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void RebuildText();
    bool downloading_ = false;
};
