/*
 * Fetches two news feeds over the network, keeps them as files in a folder, and shows their items
 * as coloured text whose lines can be clicked. A click on the fetch button runs the files one
 * after the other: DownloadFile starts a transfer, FileFetched checks and installs the result,
 * then starts the next file or hands over to FetchDone, which redraws. Display works from disk
 * alone, so a failed fetch leaves the earlier file to be read again. Entries is the shared state
 * between reading, drawing and finding the clicked item.
 */
#include "fRSSNews.h"

#include "Download.h"
#include "Services.h"
#include "SettingsStore.h"
#include "UserData.h"
#include "fConfigData.h"
#include "fGlobals.h"
#include "fMain.h"
#include "fSkinParts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QUrl>

#include <cstdio>
#include <filesystem>

namespace {

// The host test matters because a text such as "http:news" parses with a web scheme but names no
// server. Relative paths and other schemes fail as well.
bool IsWebAddress(const QString& address) {
    const QUrl u(address, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    return u.isValid() && (scheme == u"http" || scheme == u"https") && !u.host().isEmpty();
}

}  // namespace

QString NewsServer() {
    SettingsKey key;
    QString server;
    if (key.OpenKey(SettingsKeyName, false)) server = key.ReadString(QStringLiteral("NewsServer")).trimmed();
    // An unopened key, a missing value and a malformed one all take this fallback. The loop after
    // it strips every trailing slash, because the address builders add their own.
    if (!IsWebAddress(server)) server = kMakerHomePage;
    while (server.endsWith(u'/')) server.chop(1);
    return server;
}

QString NewsFileUrl(const QString& server, const QString& name) {
    return server + QStringLiteral("/grouper/rsscache/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString NewsRedirectUrl(const QString& server, const QString& link) {
    if (!IsWebAddress(link)) return QString();
    // Encoding turns "&", "?" and "/" into "%26", "%3F" and "%2F", so the whole link stays one
    // value of the file parameter.
    return server + QStringLiteral("/redirect.php?file=") + QString::fromLatin1(QUrl::toPercentEncoding(link));
}

QString NewsFolder() { return UserDataFolder(); }

// ---- the window ---------------------------------------------------------------

namespace {

// The frame strips depend on this height: the top ends at 69, the sides add 323, and 392 is where
// the bottom strip of 54 begins.
constexpr int kWidth = 800, kHeight = 446;

}  // namespace

TRSSNews::TRSSNews() : TSkinForm(QStringLiteral("RSSNews"), kWidth, kHeight) {
    SetCaption(QStringLiteral("RSSNews"));
    // Read once per window, so a changed setting takes effect only in a window made later.
    Server = NewsServer();
    Folder = NewsFolder();
    Limits.maxBytes = kMaxNewsFileBytes;
    const auto image = [this](int x, int y, int w, int h) { return SkinPicture(this, x, y, w, h); };
    imgTop = image(0, 0, 800, 69);
    imgBottom = image(0, kHeight - 54, 800, 54);
    imgLeft = image(0, 69, 21, 323);
    imgRight = image(780, 69, 20, 323);
    imgGetNews = image(324, 406, 151, 25);
    imgMinimise = image(730, 14, 21, 21);
    imgExit = image(758, 14, 21, 21);

    reRSSNews = new TMemo(this);
    reRSSNews->SetBounds(20, 68, 760, 325);
    reRSSNews->SetReadOnly(true);
    reRSSNews->SetColors(QColor(255, 176, 0), Qt::black);
    reRSSNews->SetFont(ArialFont(10, false, QColor(255, 176, 0)));
    reRSSNews->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reRSSNews->setFrameShape(QFrame::NoFrame);
    reRSSNews->setContextMenuPolicy(Qt::NoContextMenu);
    reRSSNews->viewport()->setCursor(CursorFor(crHandPoint));
    reRSSNews->OnMouseUp = [this](TMouseButton, TShiftState, int x, int y) { OpenItemAt(QPoint(x, y)); };

    ProgressBar1 = new TProgressBar(this);
    ProgressBar1->SetBounds(292, 376, 216, 13);
    ProgressBar1->SetVisible(false);

    // Each hot spot repeats the rectangle of its picture above, so the two must be moved together.
    lblGetNews = SkinHotSpot(this, 324, 406, 151, 25, QStringLiteral("Get the latest news"), [this] { lblGetNewsClick(); });
    lblMinimise = SkinHotSpot(this, 730, 14, 21, 21, QStringLiteral("Minimise this window"), [this] { Minimise(); });
    lblExit = SkinHotSpot(this, 758, 14, 21, 21, QStringLiteral("Close this window"), [this] { Close(); });
    lblTitle = SkinHotSpot(this, 250, 8, 300, 40, QString());
    BindTitle(this, *lblTitle);
}

void TRSSNews::FormCreate() {
    LoadSkinFrame({imgTop, imgBottom, imgLeft, imgRight}, QStringLiteral("MN"));
    const QString forms = AppDir + QStringLiteral("/interface/forms/RSSNews/");
    LoadSkinPicture(imgGetNews, forms + QStringLiteral("imgGetNews.png"), TPictureRole::Icon);
    LoadSkinPicture(imgMinimise, forms + QStringLiteral("imgMinimise.png"), TPictureRole::Icon);
    LoadSkinPicture(imgExit, forms + QStringLiteral("imgExit.png"), TPictureRole::Icon);
}

void TRSSNews::FormShow() {
    RestoreFormPosition(this);
    DisplayNews();
}

void TRSSNews::DisplayNews() {
    // OpenRSSFile does not empty the list, so without this a second display would start from the
    // old items.
    Entries.clear();
    for (const QString& name : NewsFileNames) OpenRSSFile(Folder + u'/' + name);
    // When no file can be read, RebuildText never runs and the box would still hold its former
    // text, hence the explicit clear.
    if (Entries.empty()) {
        reRSSNews->Clear();
        reRSSNews->AddLine(QStringLiteral("No news to show. Click \"Get News\" to fetch the latest news."));
    }
    reRSSNews->moveCursor(QTextCursor::Start);
    reRSSNews->ensureCursorVisible();
}

void TRSSNews::OpenRSSFile(const QString& FileName) {
    if (!ReadNewsFile(FileName, Entries)) return;
    // The filter runs over the whole list, so items from the first file pass through it again when
    // the second is read.
    ApplyNewsWordFilter(Entries);
    RebuildText();
}

void TRSSNews::RebuildText() {
    reRSSNews->Clear();
    QTextCursor c(reRSSNews->document());
    QTextCharFormat normal;
    normal.setForeground(QColor(255, 176, 0));
    normal.setFontWeight(QFont::Normal);
    QTextCharFormat title = normal;
    title.setForeground(QColor(160, 255, 160));
    title.setFontWeight(QFont::Bold);
    bool first = true;
    // Each entry takes a title block, a description block and a blank one. With single-line texts,
    // two entries give blocks 0 to 5, the second title being block 3.
    for (const NewsEntry& e : Entries) {
        if (!first) c.insertBlock();
        first = false;
        c.insertText(e.Title, title);
        c.insertBlock();
        c.insertText(e.Description, normal);
        c.insertBlock();
    }
}

void TRSSNews::OpenItemAt(const QPoint& viewportPos) {
    // A block is the whole paragraph, so a click on any wrapped row of a long description yields
    // its full text. The item is then looked up by that text, not by position, so drawn text and
    // Entries must stay in step.
    const QString line = reRSSNews->cursorForPosition(viewportPos).block().text();
    const auto i = NewsEntryForLine(Entries, line);
    if (!i) return;
    const QString url = NewsRedirectUrl(Server, Entries[*i].Link);
    if (!url.isEmpty()) Services().OpenUrl(url);
}

namespace {

// Each running program fetches into a temporary name of its own, so that two
// programs fetching at once never take each other's half-made file.
QString PartName(const QString& target) {
    return target + QStringLiteral(".part-") + QString::number(QCoreApplication::applicationPid());
}

// Removes what a fetch that was killed half-way left some time ago.
void RemoveStaleParts(const QString& folder) {
    // Parts younger than ten minutes are spared, since another running program may still be
    // writing them.
    const QDateTime old = QDateTime::currentDateTimeUtc().addSecs(-600);
    QStringList patterns;
    for (const QString& name : NewsFileNames) patterns << name + QStringLiteral(".part-*");
    for (const QFileInfo& f : QDir(folder).entryInfoList(patterns, QDir::Files | QDir::Hidden))
        if (f.lastModified().toUTC() < old) QFile::remove(f.filePath());
}

}  // namespace

TRSSNews::~TRSSNews() = default;

void TRSSNews::DownloadFile(const QString& Name) {
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(10000);
    ProgressBar1->SetPosition(0);
    if (Folder.isEmpty()) {
        // From the event loop, as a transfer's end would come.
        QMetaObject::invokeMethod(
            this, [this, Name] { FileFetched(Name, QString(), false, QStringLiteral("the news folder cannot be made")); },
            Qt::QueuedConnection);
        return;
    }
    const QString part = PartName(Folder + u'/' + Name);
    QPointer<TProgressBar> bar = ProgressBar1;
    DownloadProgress progress = [bar](std::int64_t bytes) {
        // The limit is applied before narrowing to int; a feed of 25000 bytes simply leaves the
        // bar full at 10000.
        if (bar) bar->SetPosition(int(std::min<std::int64_t>(bytes, bar->Max())));
    };
    download_ = std::make_unique<TDownload>(NewsFileUrl(Server, Name), part, std::move(progress), Limits,
                                            [this, Name, part](bool ok, const QString& why) {
                                                FileFetched(Name, part, ok, why);
                                            });
}

void TRSSNews::FileFetched(const QString& name, const QString& part, bool ok, const QString& why) {
    download_.reset();  // allowed inside its own end
    QString failure = why;
    if (ok) {
        QFile f(part);
        // The file is checked under its temporary name, so an error page delivered as a successful
        // transfer never replaces the earlier news.
        const bool feed = f.open(QIODevice::ReadOnly) && LooksLikeNewsFeed(f.read(kMaxNewsFileBytes));
        f.close();
        std::error_code ec;
        if (!feed) failure = QStringLiteral("the server's answer is not a news feed");
        else std::filesystem::rename(part.toStdString(), (Folder + u'/' + name).toStdString(), ec);
        if (ec) failure = QString::fromStdString(ec.message());
        if (!failure.isEmpty()) QFile::remove(part);
    }
    if (!failure.isEmpty()) {
        failures_ << name + QStringLiteral(": ") + failure;
        // One kept file is enough: if the first fails with an old copy present and the second
        // fails without one, the flag stays true.
        earlierNewsKept_ = earlierNewsKept_ || (!Folder.isEmpty() && QFileInfo::exists(Folder + u'/' + name));
    }
    // A failure does not stop the sequence. With two files the index goes from 0 to 1 and fetches
    // the second, then reaches 2 and finishes.
    if (++fetching_ < NewsFileNames.size()) DownloadFile(NewsFileNames[fetching_]);
    else FetchDone();
}

void TRSSNews::lblGetNewsClick() {
    if (downloading_) return;
    downloading_ = true;
    failures_.clear();
    earlierNewsKept_ = false;
    fetching_ = 0;
    // An empty path would make QDir search the current directory, so the sweep is skipped then.
    if (!Folder.isEmpty()) RemoveStaleParts(Folder);
    ProgressBar1->SetVisible(true);
    DownloadFile(NewsFileNames[0]);
}

void TRSSNews::FetchDone() {
    ProgressBar1->SetVisible(false);
    // Cleared before the message box, so a new fetch can be started once the news is shown.
    downloading_ = false;
    DisplayNews();
    // The box comes last: this window may be closed while it shows.
    if (!failures_.isEmpty())
        ShowMessageBox((earlierNewsKept_ ? QStringLiteral("The news could not be fetched; the news fetched before is shown.")
                                         : QStringLiteral("The news could not be fetched, and none was fetched before.")) +
                           QStringLiteral("\r\n\r\n") + failures_.join(QStringLiteral("\r\n")),
                       kErrorCaption, mbOK, TMsgIcon::Warning);
}
