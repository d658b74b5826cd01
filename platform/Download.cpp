#include "Download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

namespace {

bool IsWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

// The system's proxy settings, except for this machine's own addresses.
class SystemProxies : public QNetworkProxyFactory {
public:
    QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
        const QString host = query.peerHostName();
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || QHostAddress(host).isLoopback())
            return {QNetworkProxy(QNetworkProxy::NoProxy)};
        return systemProxyForQuery(query);
    }
};

bool Is2xx(int status) { return status >= 200 && status <= 299; }

int Status(const QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// The most read from the connection at a time.
constexpr qint64 kReadChunkBytes = 64 * 1024;

}  // namespace

TDownload::TDownload(const QString& url, const QString& fileName, DownloadProgress progress,
                     const DownloadLimits& limits, Done done)
    : fileName_(fileName), progress_(std::move(progress)), limits_(limits), done_(std::move(done)),
      address_(url, QUrl::StrictMode), out_(fileName) {
    if (!IsWebAddress(address_)) {
        End(QStringLiteral("Only http and https addresses can be downloaded."));
        return;
    }
    out_.setDirectWriteFallback(false);
    if (!out_.open(QIODevice::WriteOnly)) {
        End(QStringLiteral("Cannot write %1: %2").arg(fileName_, out_.errorString()));
        return;
    }
    manager_ = std::make_unique<QNetworkAccessManager>();
    manager_->setProxyFactory(new SystemProxies);  // the manager owns it
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { End(QStringLiteral("The download took longer than %1 ms.").arg(limits_.totalTimeoutMs)); });
    deadline_.start(limits_.totalTimeoutMs);
    StartRequest();
}

TDownload::~TDownload() {
    // Stopped here: out_ goes without a commit, which removes its
    // temporary file and leaves the target as it was.
    ended_ = true;
    DropReply();
}

void TDownload::DropReply() {
    if (!reply_) return;
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->disconnect(this);
    reply->abort();
    // Possibly inside one of its own signals: released by the event loop
    // (or with the manager, whichever comes first).
    reply->deleteLater();
}

// One request per hop; redirects are followed here so that every hop's
// address is checked and counted.
void TDownload::StartRequest() {
    QNetworkRequest request(address_);
    QString agent = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (agent.isEmpty()) agent = QStringLiteral("Orbelline");
    request.setHeader(QNetworkRequest::UserAgentHeader, agent);
    // The body as sent, so its length can be held against Content-Length.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(limits_.stallTimeoutMs);

    reply_ = manager_->get(request);
    // Qt holds no more than this much unread; the rest waits in the
    // connection, so an endless body cannot fill the memory before the size
    // cap sees it.
    reply_->setReadBufferSize(kReadChunkBytes);
    connect(reply_, &QNetworkReply::metaDataChanged, this, &TDownload::CheckAnnouncedSize);
    connect(reply_, &QNetworkReply::readyRead, this, &TDownload::Drain);
    connect(reply_, &QNetworkReply::finished, this, &TDownload::RequestFinished);
}

void TDownload::CheckAnnouncedSize() {
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    if (Is2xx(Status(reply_)) && length.isValid() && length.toLongLong() > limits_.maxBytes)
        End(QStringLiteral("The file is larger than %1 bytes.").arg(limits_.maxBytes));
}

void TDownload::Drain() {
    while (reply_ && reply_->isReadable() && reply_->bytesAvailable() > 0) {
        const QByteArray data = reply_->read(kReadChunkBytes);
        if (data.isEmpty()) return;
        if (!Is2xx(Status(reply_))) continue;  // error pages are not stored
        total_ += data.size();
        if (total_ > limits_.maxBytes) return End(QStringLiteral("The file is larger than %1 bytes.").arg(limits_.maxBytes));
        if (out_.write(data) != data.size())
            return End(QStringLiteral("Cannot write %1: %2").arg(fileName_, out_.errorString()));
        if (progress_ && total_ > reported_) {
            reported_ = total_;
            const QPointer<TDownload> alive(this);
            progress_(total_);
            if (!alive) return;
        }
    }
}

void TDownload::RequestFinished() {
    Drain();
    if (ended_ || !reply_) return;
    const int code = Status(reply_);
    const QUrl target = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (code >= 300 && code <= 399 && target.isValid()) {
        const QUrl next = address_.resolved(target);
        if (!IsWebAddress(next)) return End(QStringLiteral("Redirected to an address that is not http or https."));
        if (hop_ + 1 > limits_.maxRedirects) return End(QStringLiteral("Too many redirects."));
        ++hop_;
        address_ = next;
        DropReply();
        StartRequest();
        return;
    }
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    QString why;
    if (reply_->error() != QNetworkReply::NoError) why = reply_->errorString();
    if (why.isEmpty() && !Is2xx(code)) why = QStringLiteral("The server answered %1.").arg(code);
    if (why.isEmpty() && length.isValid() && length.toLongLong() != total_)
        why = QStringLiteral("The file arrived incomplete (%1 of %2 bytes).").arg(total_).arg(length.toLongLong());
    // "No content" (or any empty answer) is no file: the one kept stays.
    if (why.isEmpty() && total_ == 0) why = QStringLiteral("The server sent no data (answer %1).").arg(code);
    End(why);
}

void TDownload::End(QString why) {
    if (ended_) return;
    ended_ = true;
    deadline_.stop();
    DropReply();
    if (why.isEmpty() && !out_.commit()) why = QStringLiteral("Cannot write %1: %2").arg(fileName_, out_.errorString());
    if (!why.isEmpty() && out_.isOpen()) {
        // A cancelled save removes its temporary file at once.
        out_.cancelWriting();
        out_.commit();
    }
    // From the event loop, so that the caller may delete this download in
    // `done`, and `done` never runs inside the constructor.
    QMetaObject::invokeMethod(
        this,
        [this, why] {
            const Done done = std::move(done_);
            done_ = nullptr;
            if (done) done(why.isEmpty(), why);
        },
        Qt::QueuedConnection);
}

bool DownloadUrlToFile(const QString& url, const QString& fileName, const DownloadProgress& progress,
                       const DownloadLimits& limits, QString* errorText) {
    QEventLoop loop;
    bool finished = false, ok = false;
    QString why;
    TDownload download(url, fileName, progress, limits, [&](bool good, const QString& text) {
        finished = true;
        ok = good;
        why = text;
        loop.quit();
    });
    if (!finished) loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!ok && errorText) *errorText = why;
    return ok;
}
