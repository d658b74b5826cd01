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
#include <QFile>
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
    if (!IsWebAddress(server)) server = kMakerHomePage;
    while (server.endsWith(u'/')) server.chop(1);
    return server;
}

QString NewsFileUrl(const QString& server, const QString& name) {
    return server + QStringLiteral("/grouper/rsscache/") + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

QString NewsRedirectUrl(const QString& server, const QString& link) {
    if (!IsWebAddress(link)) return QString();
    return server + QStringLiteral("/redirect.php?file=") + QString::fromLatin1(QUrl::toPercentEncoding(link));
}

QString NewsFolder() { return UserDataFolder(); }

// ---- the window ---------------------------------------------------------------

namespace {

constexpr int kWidth = 800, kHeight = 446;

}  // namespace

TRSSNews::TRSSNews() : TSkinForm(QStringLiteral("RSSNews"), kWidth, kHeight) {
    SetCaption(QStringLiteral("RSSNews"));
    Server = NewsServer();
    Folder = NewsFolder();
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
    Entries.clear();
    for (const QString& name : NewsFileNames) OpenRSSFile(Folder + u'/' + name);
    if (Entries.empty()) {
        reRSSNews->Clear();
        reRSSNews->AddLine(QStringLiteral("No news to show. Click \"Get News\" to fetch the latest news."));
    }
    reRSSNews->moveCursor(QTextCursor::Start);
    reRSSNews->ensureCursorVisible();
}

void TRSSNews::OpenRSSFile(const QString& FileName) {
    if (!ReadNewsFile(FileName, Entries)) return;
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
    const QString line = reRSSNews->cursorForPosition(viewportPos).block().text();
    const auto i = NewsEntryForLine(Entries, line);
    if (!i) return;
    const QString url = NewsRedirectUrl(Server, Entries[*i].Link);
    if (!url.isEmpty()) Services().OpenUrl(url);
}

bool TRSSNews::DownloadFile(const QString& Name, QString* why) {
    if (Folder.isEmpty()) {
        if (why) *why = QStringLiteral("the news folder cannot be made");
        return false;
    }
    const QString target = Folder + u'/' + Name;
    const QString part = target + QStringLiteral(".part");
    ProgressBar1->SetMin(0);
    ProgressBar1->SetMax(10000);
    ProgressBar1->SetPosition(0);
    QPointer<TProgressBar> bar = ProgressBar1;
    const DownloadProgress progress = [bar](std::int64_t bytes) {
        if (bar) bar->SetPosition(int(std::min<std::int64_t>(bytes, bar->Max())));
    };
    DownloadLimits limits;
    limits.maxBytes = kMaxNewsFileBytes;
    QString reason;
    if (!DownloadUrlToFile(NewsFileUrl(Server, Name), part, progress, limits, &reason)) {
        if (why) *why = reason;
        return false;
    }
    QFile f(part);
    const bool feed = f.open(QIODevice::ReadOnly) && LooksLikeNewsFeed(f.read(kMaxNewsFileBytes));
    f.close();
    if (!feed) {
        QFile::remove(part);
        if (why) *why = QStringLiteral("the server's answer is not a news feed");
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(part.toStdString(), target.toStdString(), ec);
    if (ec) {
        QFile::remove(part);
        if (why) *why = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

void TRSSNews::lblGetNewsClick() {
    if (downloading_) return;
    downloading_ = true;
    QPointer<TRSSNews> self = this;
    QStringList failures;
    {
        THourglass wait;
        ProgressBar1->SetVisible(true);
        for (const QString& name : NewsFileNames) {
            QString why;
            if (!DownloadFile(name, &why)) failures << name + QStringLiteral(": ") + why;
            if (!self) return;
        }
        ProgressBar1->SetVisible(false);
        // Clicks made while the transfer ran were held back; they arrive now
        // and find the fetch still running, so none starts a second one.
        QCoreApplication::processEvents();
        if (!self) return;
    }
    downloading_ = false;
    if (!failures.isEmpty())
        ShowMessageBox(QStringLiteral("The news could not be fetched; the news fetched before is shown.\r\n\r\n") +
                           failures.join(QStringLiteral("\r\n")),
                       kErrorCaption, mbOK, TMsgIcon::Warning);
    DisplayNews();
}
