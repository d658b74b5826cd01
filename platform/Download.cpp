#include "Download.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>
#include <QUrl>

#include <memory>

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

// The most read from the connection at a time.
constexpr qint64 kReadChunkBytes = 64 * 1024;

}  // namespace

bool DownloadUrlToFile(const QString& url, const QString& fileName, const DownloadProgress& progress,
                       const DownloadLimits& limits, QString* errorText) {
    auto fail = [&](const QString& why) {
        if (errorText) *errorText = why;
        return false;
    };
    QUrl address(url, QUrl::StrictMode);
    if (!IsWebAddress(address)) return fail(QStringLiteral("Only http and https addresses can be downloaded."));

    QSaveFile out(fileName);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly)) return fail(QStringLiteral("Cannot write %1: %2").arg(fileName, out.errorString()));

    QNetworkAccessManager manager;
    manager.setProxyFactory(new SystemProxies);  // the manager owns it
    QString agent = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    if (agent.isEmpty()) agent = QStringLiteral("Orbelline");

    QTimer deadline;  // the whole transfer, redirects included
    deadline.setSingleShot(true);
    deadline.start(limits.totalTimeoutMs);

    std::int64_t total = 0, reported = 0;
    // One request per hop; redirects are followed here so that every hop's
    // address is checked and counted.
    for (int hop = 0;; ++hop) {
        QNetworkRequest request(address);
        request.setHeader(QNetworkRequest::UserAgentHeader, agent);
        // The body as sent, so its length can be held against Content-Length.
        request.setRawHeader("Accept-Encoding", "identity");
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setTransferTimeout(limits.stallTimeoutMs);

        std::unique_ptr<QNetworkReply> reply(manager.get(request));
        // Qt holds no more than this much unread; the rest waits in the
        // connection, so an endless body cannot fill the memory before the
        // size cap below sees it.
        reply->setReadBufferSize(kReadChunkBytes);
        QEventLoop loop;
        QString problem;  // first failure seen while the transfer ran
        auto stop = [&](const QString& why) {
            if (problem.isEmpty()) problem = why;
            reply->abort();
        };
        auto status = [&] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
        auto tooBig = [&] { stop(QStringLiteral("The file is larger than %1 bytes.").arg(limits.maxBytes)); };

        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (Is2xx(status()) && length.isValid() && length.toLongLong() > limits.maxBytes) tooBig();
        });
        auto drain = [&] {
            while (reply->isReadable() && reply->bytesAvailable() > 0) {
                const QByteArray data = reply->read(kReadChunkBytes);
                if (data.isEmpty()) return;
                if (!Is2xx(status()) || !problem.isEmpty()) continue;  // error pages are not stored
                total += data.size();
                if (total > limits.maxBytes) return tooBig();
                if (out.write(data) != data.size())
                    return stop(QStringLiteral("Cannot write %1: %2").arg(fileName, out.errorString()));
                if (progress && total > reported) {
                    reported = total;
                    progress(total);
                }
            }
        };
        QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), drain);
        QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&deadline, &QTimer::timeout, reply.get(),
                         [&] { stop(QStringLiteral("The download took longer than %1 ms.").arg(limits.totalTimeoutMs)); });
        if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
        drain();
        reply->disconnect();
        QObject::disconnect(&deadline, nullptr, reply.get(), nullptr);

        const int code = status();
        const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
        if (problem.isEmpty() && code >= 300 && code <= 399 && target.isValid()) {
            const QUrl next = address.resolved(target);
            if (!IsWebAddress(next)) problem = QStringLiteral("Redirected to an address that is not http or https.");
            else if (hop + 1 > limits.maxRedirects) problem = QStringLiteral("Too many redirects.");
            else {
                address = next;
                continue;
            }
        }
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        QString why = problem;
        if (why.isEmpty() && reply->error() != QNetworkReply::NoError) why = reply->errorString();
        if (why.isEmpty() && !Is2xx(code)) why = QStringLiteral("The server answered %1.").arg(code);
        if (why.isEmpty() && length.isValid() && length.toLongLong() != total)
            why = QStringLiteral("The file arrived incomplete (%1 of %2 bytes).").arg(total).arg(length.toLongLong());
        // "No content" (or any empty answer) is no file: the one kept stays.
        if (why.isEmpty() && total == 0) why = QStringLiteral("The server sent no data (answer %1).").arg(code);
        if (!why.isEmpty()) {
            out.cancelWriting();
            return fail(why);
        }
        break;
    }
    if (!out.commit()) return fail(QStringLiteral("Cannot write %1: %2").arg(fileName, out.errorString()));
    return true;
}
