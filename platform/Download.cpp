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

// The standard reason phrases (RFC 9110, section 15) of the answers a news
// server is likely to give, for answers that carry none (HTTP/2 has no
// reason phrase).
QString StandardReason(int status) {
    switch (status) {
        case 300: return QStringLiteral("Multiple Choices");
        case 304: return QStringLiteral("Not Modified");
        case 400: return QStringLiteral("Bad Request");
        case 401: return QStringLiteral("Unauthorized");
        case 403: return QStringLiteral("Forbidden");
        case 404: return QStringLiteral("Not Found");
        case 405: return QStringLiteral("Method Not Allowed");
        case 406: return QStringLiteral("Not Acceptable");
        case 408: return QStringLiteral("Request Timeout");
        case 410: return QStringLiteral("Gone");
        case 429: return QStringLiteral("Too Many Requests");
        case 500: return QStringLiteral("Internal Server Error");
        case 501: return QStringLiteral("Not Implemented");
        case 502: return QStringLiteral("Bad Gateway");
        case 503: return QStringLiteral("Service Unavailable");
        case 504: return QStringLiteral("Gateway Timeout");
        default: return QString();
    }
}

// "404 Not Found": the status and the server's own reason phrase, which is
// outside input: only printable characters, and no more than a short line
// of them.
QString AnswerText(const QNetworkReply* reply) {
    constexpr qsizetype kLongestReason = 60;
    const int status = Status(reply);
    QString reason;
    for (const QChar c : reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
        reason += c.isPrint() ? c : QChar(u' ');
    reason = reason.simplified();
    if (reason.size() > kLongestReason) reason = reason.left(kLongestReason).trimmed() + QStringLiteral("...");
    if (reason.isEmpty()) reason = StandardReason(status);
    return reason.isEmpty() ? QString::number(status) : QString::number(status) + u' ' + reason;
}

// A limit in milliseconds as the user reads it: whole seconds where it is
// a whole number of them.
QString Duration(int ms) {
    if (ms == 1000) return QStringLiteral("1 second");
    if (ms % 1000 == 0) return QStringLiteral("%1 seconds").arg(ms / 1000);
    return QStringLiteral("%1 ms").arg(ms);
}

QString TooLargeText(std::int64_t maxBytes) {
    return QStringLiteral("the file is larger than %1 bytes").arg(maxBytes);
}

// The most read from the connection at a time.
constexpr qint64 kReadChunkBytes = 64 * 1024;

}  // namespace

TDownload::TDownload(const QString& url, const QString& fileName, DownloadProgress progress,
                     const DownloadLimits& limits, Done done)
    : fileName_(fileName), progress_(std::move(progress)), limits_(limits), done_(std::move(done)),
      address_(url, QUrl::StrictMode), out_(fileName) {
    if (!IsWebAddress(address_)) {
        End(QStringLiteral("only http and https addresses can be downloaded"));
        return;
    }
    out_.setDirectWriteFallback(false);
    if (!out_.open(QIODevice::WriteOnly)) {
        End(QStringLiteral("%1 cannot be written (%2)").arg(fileName_, out_.errorString()));
        return;
    }
    manager_ = std::make_unique<QNetworkAccessManager>();
    manager_->setProxyFactory(new SystemProxies);  // the manager owns it
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this,
            [this] { End(QStringLiteral("the download took longer than %1").arg(Duration(limits_.totalTimeoutMs))); });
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
    // Possibly inside one of its own signals: released by the event loop
    // (or with the manager, whichever comes first), which closes its
    // connection. Not aborted first: an abort inside its signals crosses
    // the answer's own end or error still on its way.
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
    connect(reply_, &QNetworkReply::metaDataChanged, this, &TDownload::CheckAnswer);
    connect(reply_, &QNetworkReply::readyRead, this, &TDownload::Drain);
    connect(reply_, &QNetworkReply::finished, this, &TDownload::RequestFinished);
}

bool TDownload::CheckAnswer() {
    const int code = Status(reply_);
    if (code == 0) return true;  // no answer yet, or none at all (the reply's error tells)
    if (Is2xx(code)) {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limits_.maxBytes) {
            End(TooLargeText(limits_.maxBytes));
            return false;
        }
        return true;
    }
    // Any other answer is decided by its status line alone: its body, which
    // may be endless, is never read.
    const QUrl target = reply_->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (code >= 300 && code <= 399 && target.isValid()) {
        const QUrl next = address_.resolved(target);
        if (!IsWebAddress(next))
            End(QStringLiteral("the server sent the download on to an address that is not http or https"));
        else if (hop_ + 1 > limits_.maxRedirects)
            End(QStringLiteral("the server sent the download on too many times"));
        else {
            ++hop_;
            address_ = next;
            DropReply();
            StartRequest();
        }
        return false;
    }
    End(QStringLiteral("the server answered %1").arg(AnswerText(reply_)));
    return false;
}

void TDownload::Drain() {
    while (reply_ && reply_->isReadable() && reply_->bytesAvailable() > 0) {
        // Only the body of a 2xx answer is read (and counted against the cap).
        if (!Is2xx(Status(reply_)) && !CheckAnswer()) return;
        const QByteArray data = reply_->read(kReadChunkBytes);
        if (data.isEmpty()) return;
        total_ += data.size();
        if (total_ > limits_.maxBytes) return End(TooLargeText(limits_.maxBytes));
        if (out_.write(data) != data.size())
            return End(QStringLiteral("%1 cannot be written (%2)").arg(fileName_, out_.errorString()));
        if (progress_ && total_ > reported_) {
            reported_ = total_;
            const QPointer<TDownload> alive(this);
            progress_(total_);
            if (!alive) return;
        }
    }
}

void TDownload::RequestFinished() {
    if (!CheckAnswer()) return;
    Drain();
    if (ended_ || !reply_) return;
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    const QString incomplete =
        length.isValid() ? QStringLiteral("the file arrived incomplete (%1 of %2 bytes)").arg(total_).arg(length.toLongLong())
                         : QStringLiteral("the file arrived incomplete (the connection ended after %1 bytes)").arg(total_);
    const bool answered = Status(reply_) != 0;
    QString why;
    switch (reply_->error()) {
        case QNetworkReply::NoError: break;
        // The transfer timeout (nothing else cancels a request: a stopped
        // download drops its reply without cancelling it).
        case QNetworkReply::OperationCanceledError:
            why = answered ? QStringLiteral("the server stopped sending for %1; %2")
                                 .arg(Duration(limits_.stallTimeoutMs), incomplete)
                           : QStringLiteral("the server did not answer within %1").arg(Duration(limits_.stallTimeoutMs));
            break;
        case QNetworkReply::RemoteHostClosedError:
            why = answered ? incomplete : QStringLiteral("the server closed the connection without answering");
            break;
        default: why = reply_->errorString(); break;
    }
    if (why.isEmpty() && length.isValid() && length.toLongLong() != total_) why = incomplete;
    // "No content" (or any empty answer) is no file: the one kept stays.
    if (why.isEmpty() && total_ == 0)
        why = QStringLiteral("the server sent no data (it answered %1)").arg(AnswerText(reply_));
    End(why);
}

void TDownload::End(QString why) {
    if (ended_) return;
    ended_ = true;
    deadline_.stop();
    DropReply();
    if (why.isEmpty() && !out_.commit())
        why = QStringLiteral("%1 cannot be written (%2)").arg(fileName_, out_.errorString());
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
