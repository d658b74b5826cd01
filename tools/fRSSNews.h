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
#include "Download.h"
#include "SkinForm.h"
#include "fNewsFeed.h"

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class TMemo;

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
    ~TRSSNews() override;

    // Reads both news files afresh and shows their items.
    void DisplayNews();
    // Reads one news file into the entries, filters and shows them all.
    void OpenRSSFile(const QString& FileName);
    // Starts fetching one news file from the news server into the news
    // folder, the progress bar's range set to 0..10000 first; the old file
    // is replaced only by a complete news feed. The window stays in use
    // while it runs; FileFetched follows when it ends.
    void DownloadFile(const QString& Name);
    // The "Get News" click: fetches both files in turn (never twice at
    // once), then shows the news and says in one box what failed and
    // whether news fetched before is shown in its place. Returns
    // at once; closing the window meanwhile stops the fetch and keeps the
    // files as they were.
    void lblGetNewsClick();
    // A click on the text box at a point of its viewport.
    void OpenItemAt(const QPoint& viewportPos);

    std::vector<NewsEntry> Entries;
    // Where the files are fetched from and read, and the limits of each
    // fetch (tests set their own).
    QString Server;
    QString Folder;
    DownloadLimits Limits;
    // True from the "Get News" click until the news fetched are shown.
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
    void FileFetched(const QString& name, const QString& part, bool ok, const QString& why);
    void FetchDone();
    bool downloading_ = false;
    std::unique_ptr<TDownload> download_;
    std::size_t fetching_ = 0;  // index in NewsFileNames of the file being fetched
    QStringList failures_;
    bool earlierNewsKept_ = false;  // a file that failed was fetched before and is shown
};
