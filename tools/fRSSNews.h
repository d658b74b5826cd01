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
#include "fNewsFeed.h"

#include <QByteArray>
#include <QString>

#include <array>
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
