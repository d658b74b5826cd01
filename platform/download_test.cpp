#include "Download.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QTcpSocket>
#include <QUrl>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "orb_file_size_limit.h"
#include "orb_qt_events.h"

#include <algorithm>
#include <map>
#include <string>
#include <memory>
#include <vector>

namespace {

// A small HTTP/1.1 server on 127.0.0.1, served by the download's own event
// loop (it lives in the test's thread). Each path shows one behaviour.
class TestServer : public QObject {
public:
    TestServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                sockets_.emplace_back(s);
                QObject::connect(s, &QTcpSocket::readyRead, this, [this, s] { OnRequest(s); });
            }
        });
    }
    QString Url(const QString& path) const { return QString("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path); }
    static QByteArray Body(int n) {
        QByteArray b;
        for (int i = 0; i < n; ++i) b += char('a' + i % 26);
        return b;
    }
    int requests = 0;
    int deepestLoop = -1;  // highest n of /loop/n asked for
    int slowEnded = 0;     // /slow answers sent whole or cut off by the client
    int endlessEnded = 0;  // /endless/... answers cut off by the client

private:
    void OnRequest(QTcpSocket* s) {
        QByteArray& buf = pending_[s];
        buf += s->readAll();
        if (!buf.contains("\r\n\r\n")) return;
        const QByteArray path = buf.split(' ').value(1);
        buf.clear();
        ++requests;
        auto answer = [s](const QByteArray& status, const QByteArray& headers, const QByteArray& body, bool close) {
            s->write("HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body);
            s->flush();
            if (close) s->disconnectFromHost();
        };
        auto sized = [](qsizetype n) { return "Content-Length: " + QByteArray::number(n) + "\r\n"; };
        if (path == "/ok") answer("200 OK", sized(5000), Body(5000), true);
        else if (path == "/nolength") answer("200 OK", "", Body(3000), true);
        else if (path == "/404") answer("404 Not Found", sized(9), "not found", true);
        else if (path == "/500") answer("500 Internal Server Error", sized(20), "<html>oops</html>...", true);
        else if (path == "/redirect") answer("302 Found", "Location: /ok\r\n" + sized(0), "", true);
        else if (path.startsWith("/loop/")) {  // /loop/n sends on to /loop/n+1
            const int n = path.mid(6).toInt();
            deepestLoop = std::max(deepestLoop, n);
            answer("302 Found", "Location: /loop/" + QByteArray::number(n + 1) + "\r\n" + sized(0), "", true);
        }
        else if (path == "/tofile") answer("302 Found", "Location: file:///etc/passwd\r\n" + sized(0), "", true);
        else if (path == "/truncated") answer("200 OK", sized(1000), Body(100), true);
        else if (path == "/stall") answer("200 OK", sized(1000), Body(10), false);  // then silence
        else if (path == "/silent") {}                                                // no answer at all
        else if (path == "/hangup") s->disconnectFromHost();                          // closed without an answer
        else if (path == "/trickle") {  // one byte every 50 ms: never stalls, never ends in time
            answer("200 OK", sized(1000), "x", false);
            auto* t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [s] { s->write("x"); });
            t->start(50);
        }
        else if (path == "/slow") {  // 8 bytes every 40 ms, then the end: about half a second in all
            answer("200 OK", sized(96), "", false);
            auto* t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [this, s, t, sent = 0]() mutable {
                if (s->state() != QAbstractSocket::ConnectedState) {
                    t->stop();
                    ++slowEnded;
                    return;
                }
                s->write(Body(96).mid(sent, 8));
                sent += 8;
                if (sent >= 96) {
                    t->stop();
                    s->disconnectFromHost();
                    ++slowEnded;
                }
            });
            t->start(40);
        }
        else if (path == "/big") answer("200 OK", sized(50000), Body(50000), true);
        else if (path == "/204") answer("204 No Content", "", "", true);
        else if (path == "/empty") answer("200 OK", sized(0), "", true);
        else if (path == "/endless") {  // a chunked body that never ends, sent as fast as the client reads
            answer("200 OK", "Transfer-Encoding: chunked\r\n", "", false);
            auto* t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [s] {
                static const QByteArray chunk = "4000\r\n" + Body(0x4000) + "\r\n";
                for (int i = 0; i < 4 && s->state() == QAbstractSocket::ConnectedState &&
                                s->bytesToWrite() < 4 * chunk.size();
                     ++i)
                    s->write(chunk);
            });
            t->start(1);
        }
        else if (path == "/bignolength") answer("200 OK", "", Body(50000), true);
        else if (path.startsWith("/endless/")) {  // /endless/<status>: that status line, then a body without end
            const QByteArray status = QByteArray::fromPercentEncoding(path.mid(9));
            // A redirect sends on to /ok, or with "to endless" to an endless 200.
            const QByteArray location =
                status.endsWith("to endless") ? "/endless/200%20OK" : status.startsWith('3') ? "/ok" : "";
            answer(status, (location.isEmpty() ? QByteArray() : "Location: " + location + "\r\n") +
                               "Transfer-Encoding: chunked\r\n",
                   "", false);
            auto* t = new QTimer(s);
            QObject::connect(t, &QTimer::timeout, s, [this, s, t] {
                if (s->state() != QAbstractSocket::ConnectedState) {
                    t->stop();
                    ++endlessEnded;
                    return;
                }
                static const QByteArray chunk = "4000\r\n" + Body(0x4000) + "\r\n";
                if (s->bytesToWrite() < 4 * chunk.size()) s->write(chunk);
            });
            t->start(1);
        }
        else answer("400 Bad Request", sized(0), "", true);
    }

    QTcpServer server_;
    std::vector<std::unique_ptr<QTcpSocket>> sockets_;
    std::map<QTcpSocket*, QByteArray> pending_;
};

class DownloadTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TestServer server;
    QString Target() const { return dir.path() + "/moon.rss"; }
    void WriteOldFile() {
        QFile f(Target());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old news");
    }
    QByteArray TargetBytes() const {
        QFile f(Target());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no file>");
    }
};

TEST_F(DownloadTest, CompleteAnswersReplaceTheFileAndProgressOnlyGrows) {
    struct Case {
        const char* path;
        int bytes;
    };
    for (const Case c : {Case{"/ok", 5000}, Case{"/redirect", 5000}, Case{"/nolength", 3000}}) {
        WriteOldFile();
        std::vector<std::int64_t> seen;
        QString why;
        const bool ok = DownloadUrlToFile(server.Url(c.path), Target(), [&](std::int64_t n) { seen.push_back(n); },
                                          {}, &why);
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(ok) << why.toStdString();
        EXPECT_EQ(TargetBytes(), TestServer::Body(c.bytes));
        ASSERT_FALSE(seen.empty());
        EXPECT_EQ(seen.back(), c.bytes);
        for (size_t i = 1; i < seen.size(); ++i) EXPECT_GT(seen[i], seen[i - 1]);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"moon.rss"});  // no temporary left
    }
}

TEST_F(DownloadTest, FailuresLeaveTheOldFileUntouched) {
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString closedUrl = QString("http://127.0.0.1:%1/ok").arg(closed.serverPort());
    closed.close();

    DownloadLimits limits;
    limits.maxBytes = 20000;
    limits.stallTimeoutMs = 300;
    limits.totalTimeoutMs = 5000;
    limits.maxRedirects = 3;
    struct Case {
        const char* what;
        QString url;
    };
    const Case cases[] = {
        {"404", server.Url("/404")},
        {"500 with a body", server.Url("/500")},
        {"redirect loop", server.Url("/loop/0")},
        {"redirect to a local file", server.Url("/tofile")},
        {"truncated body", server.Url("/truncated")},
        {"stall", server.Url("/stall")},
        {"oversize, announced", server.Url("/big")},
        {"oversize, not announced", server.Url("/bignolength")},
        {"endless chunked body", server.Url("/endless")},
        {"no content", server.Url("/204")},
        {"empty body", server.Url("/empty")},
        {"closed port", closedUrl},
        {"file address", "file:///etc/hostname"},
        {"ftp address", "ftp://127.0.0.1/moon.rss"},
        {"not an address", "http://"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool oldFile : {true, false}) {
            QFile::remove(Target());
            if (oldFile) WriteOldFile();
            std::int64_t last = 0;
            bool backwards = false;
            QString why;
            EXPECT_FALSE(DownloadUrlToFile(c.url, Target(), [&](std::int64_t n) {
                backwards = backwards || n <= last;
                last = n;
            }, limits, &why));
            EXPECT_FALSE(why.isEmpty());
            EXPECT_FALSE(backwards);
            EXPECT_EQ(TargetBytes(), oldFile ? QByteArray("old news") : QByteArray("<no file>"));
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), oldFile ? QStringList{"moon.rss"} : QStringList{});
        }
    }
    // The loop was cut after the allowed redirects.
    EXPECT_EQ(server.deepestLoop, limits.maxRedirects);
}

// A server that says nothing, or stops in the middle, is told as such; a
// body cut short says it arrived incomplete, with what came. (A chunked
// answer whose connection ends inside a chunk is not among them: the network
// layer reports it as whole in some runs and as cut off in others.)
TEST_F(DownloadTest, SilentServersAndShortBodiesSayWhatHappened) {
    DownloadLimits limits;
    limits.stallTimeoutMs = 300;
    limits.totalTimeoutMs = 10000;
    struct Case {
        const char* path;
        std::string why;
    };
    const Case cases[] = {
        {"/silent", "the server did not answer within 300 ms"},
        {"/stall", "the server stopped sending for 300 ms; the file arrived incomplete (10 of 1000 bytes)"},
        {"/truncated", "the file arrived incomplete (100 of 1000 bytes)"},
        {"/hangup", "the server closed the connection without answering"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        WriteOldFile();
        QString why;
        EXPECT_FALSE(DownloadUrlToFile(server.Url(c.path), Target(), {}, limits, &why));
        EXPECT_EQ(why.toStdString(), c.why);
        EXPECT_EQ(TargetBytes(), QByteArray("old news"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"moon.rss"});
    }
    // The stall limit as the user reads it, in whole seconds where it is.
    limits.stallTimeoutMs = 1000;
    QString why;
    EXPECT_FALSE(DownloadUrlToFile(server.Url("/silent"), Target(), {}, limits, &why));
    EXPECT_EQ(why.toStdString(), "the server did not answer within 1 second");
}

TEST_F(DownloadTest, EndlessBodyStopsAtTheSizeCap) {
    WriteOldFile();
    DownloadLimits limits;
    limits.maxBytes = 200000;
    limits.totalTimeoutMs = 20000;
    std::int64_t last = 0;
    QString why;
    EXPECT_FALSE(DownloadUrlToFile(server.Url("/endless"), Target(), [&](std::int64_t n) { last = n; }, limits, &why));
    EXPECT_TRUE(why.contains("larger than 200000 bytes")) << why.toStdString();
    EXPECT_LE(last, limits.maxBytes);
    EXPECT_GT(last, limits.maxBytes / 2);
    EXPECT_EQ(TargetBytes(), QByteArray("old news"));
}

// An answer other than 2xx is decided by its status line: its body, however
// long, is never read (the connection is dropped), and the reason names the
// answer. A redirect's endless body is not read either.
TEST_F(DownloadTest, AnswersOtherThan2xxEndAtTheirStatusLine) {
    struct Case {
        std::string status;  // of /endless/<status>
        std::string why;     // empty: the download goes on through the redirect and succeeds
    };
    const Case cases[] = {
        {"404 Not Found", "the server answered 404 Not Found"},
        {"500 Internal Server Error", "the server answered 500 Internal Server Error"},
        {"410 Gone for good", "the server answered 410 Gone for good"},
        // No reason phrase (none is sent over HTTP/2): the standard one, or
        // the number alone.
        {"503 ", "the server answered 503 Service Unavailable"},
        {"599 ", "the server answered 599"},
        // The server's phrase is outside input: one short line of it.
        {"404 Not\tFound", "the server answered 404 Not Found"},
        {"404 " + std::string(200, 'x'), "the server answered 404 " + std::string(60, 'x') + "..."},
        {"302 Found", ""},
    };
    DownloadLimits limits;
    limits.maxBytes = 4 * 1024 * 1024;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        WriteOldFile();
        const int endedBefore = server.endlessEnded;
        bool ended = false, ok = false;
        QString why;
        std::vector<std::int64_t> progress;
        TDownload download(server.Url("/endless/" + QString::fromLatin1(QUrl::toPercentEncoding(
                                                        QString::fromStdString(c.status)))),
                           Target(), [&](std::int64_t n) { progress.push_back(n); }, limits,
                           [&](bool good, const QString& text) {
                               ended = true;
                               ok = good;
                               why = text;
                           });
        ASSERT_TRUE(orbtest::WaitFor([&] { return ended; }));
        if (c.why.empty()) {
            EXPECT_TRUE(ok) << why.toStdString();
            EXPECT_EQ(TargetBytes(), TestServer::Body(5000));
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(why.toStdString(), c.why);
            EXPECT_TRUE(progress.empty()) << "bytes of the error answer were taken: " << progress.back();
            EXPECT_EQ(TargetBytes(), QByteArray("old news"));
        }
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"moon.rss"});
        // The client let the connection go instead of reading on.
        ASSERT_TRUE(orbtest::WaitFor([&] { return server.endlessEnded > endedBefore; }));
    }
}

// The cap holds for the body that follows a redirect too.
TEST_F(DownloadTest, TheCapHoldsAfterARedirect) {
    WriteOldFile();
    DownloadLimits limits;
    limits.maxBytes = 200000;
    std::int64_t last = 0;
    QString why;
    EXPECT_FALSE(DownloadUrlToFile(server.Url("/endless/302%20Found%20to%20endless"), Target(),
                                   [&](std::int64_t n) { last = n; }, limits, &why));
    EXPECT_EQ(why.toStdString(), "the file is larger than 200000 bytes");
    EXPECT_LE(last, limits.maxBytes);
    EXPECT_EQ(TargetBytes(), QByteArray("old news"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"moon.rss"});
}

// A disk that fills during the transfer: the old file stays and no
// temporary file is left.
TEST_F(DownloadTest, AFullDiskKeepsTheOldFile) {
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "old file" : "no file");
        QFile::remove(Target());
        if (oldFile) WriteOldFile();
        QString why;
        bool ok = true;
        {
            orbtest::FileSizeLimit full(10000);  // /big sends 50000 bytes
            ASSERT_TRUE(full.Ok());
            ok = DownloadUrlToFile(server.Url("/big"), Target(), {}, {}, &why);
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(why.contains("cannot be written")) << why.toStdString();
        EXPECT_EQ(TargetBytes(), oldFile ? QByteArray("old news") : QByteArray("<no file>"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  oldFile ? QStringList{"moon.rss"} : QStringList{});
    }
}

TEST_F(DownloadTest, UnwritableTargetFailsWithoutNetwork) {
    QString why;
    EXPECT_FALSE(DownloadUrlToFile(server.Url("/ok"), dir.path() + "/no/such/folder/moon.rss", {}, {}, &why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(server.requests, 0);
}

TEST_F(DownloadTest, WholeTransferHasADeadline) {
    WriteOldFile();
    DownloadLimits limits;
    limits.stallTimeoutMs = 1000;
    limits.totalTimeoutMs = 400;
    std::int64_t last = 0;
    QString why;
    EXPECT_FALSE(DownloadUrlToFile(server.Url("/trickle"), Target(), [&](std::int64_t n) { last = n; }, limits, &why));
    EXPECT_TRUE(why.contains("longer than 400 ms")) << why.toStdString();
    EXPECT_GT(last, 1);  // bytes did arrive, the deadline still ended it
    EXPECT_EQ(TargetBytes(), QByteArray("old news"));
}

// ---- the download that never waits -----------------------------------------

TEST_F(DownloadTest, ADownloadRunsOnTheCallersEventLoopWithoutWaitingOnIt) {
    WriteOldFile();
    int calls = 0;
    bool ok = false;
    std::vector<int> loopLevels;
    int ticks = 0;
    QTimer clock;
    QObject::connect(&clock, &QTimer::timeout, [&] { ++ticks; });
    clock.start(5);
    auto download = std::make_unique<TDownload>(
        server.Url("/slow"), Target(), [&](std::int64_t) { loopLevels.push_back(QThread::currentThread()->loopLevel()); },
        DownloadLimits{}, [&](bool good, const QString&) {
            ++calls;
            ok = good;
        });
    // Back at once: nothing received, nothing ended.
    EXPECT_TRUE(download->Running());
    EXPECT_EQ(calls, 0);
    ASSERT_TRUE(orbtest::WaitFor([&] { return calls > 0; }));
    EXPECT_TRUE(ok);
    EXPECT_FALSE(download->Running());
    EXPECT_EQ(TargetBytes(), TestServer::Body(96));
    // Every piece came through this test's own loop (no loop of the
    // download's, which would hold back the user's input), with the clock
    // running between them.
    ASSERT_GE(loopLevels.size(), 6u);
    for (int level : loopLevels) EXPECT_EQ(level, 0);
    EXPECT_GT(ticks, 1);
    orbtest::HandleDueEvents();
    EXPECT_EQ(calls, 1);
}

TEST_F(DownloadTest, DeletingADownloadStopsItAndKeepsTheOldFile) {
    for (const bool oldFile : {true, false}) {
        SCOPED_TRACE(oldFile ? "old file" : "no file");
        QFile::remove(Target());
        if (oldFile) WriteOldFile();
        const int endedBefore = server.slowEnded;
        std::int64_t received = 0;
        bool called = false;
        auto download = std::make_unique<TDownload>(server.Url("/slow"), Target(),
                                                    [&](std::int64_t n) { received = n; }, DownloadLimits{},
                                                    [&](bool, const QString&) { called = true; });
        ASSERT_TRUE(orbtest::WaitFor([&] { return received > 0; }));
        download.reset();  // as the window that owns it closes
        ASSERT_TRUE(orbtest::WaitFor([&] { return server.slowEnded > endedBefore; }));
        EXPECT_LT(received, 96);
        EXPECT_FALSE(called);
        EXPECT_EQ(TargetBytes(), oldFile ? QByteArray("old news") : QByteArray("<no file>"));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  oldFile ? QStringList{"moon.rss"} : QStringList{});
    }
}

TEST_F(DownloadTest, TheOwnerMayDeleteTheDownloadWhenItEnds) {
    // Both ends: a whole file and a refused address (which ends before any
    // network work).
    for (const QString& url : {server.Url("/ok"), QStringLiteral("ftp://127.0.0.1/moon.rss")}) {
        SCOPED_TRACE(url.toStdString());
        std::unique_ptr<TDownload> download;
        int calls = 0;
        download = std::make_unique<TDownload>(url, Target(), DownloadProgress{}, DownloadLimits{},
                                               [&](bool, const QString&) {
                                                   ++calls;
                                                   download.reset();
                                               });
        EXPECT_EQ(calls, 0);  // never from inside the constructor
        ASSERT_TRUE(orbtest::WaitFor([&] { return download == nullptr; }));
        orbtest::HandleDueEvents();
        EXPECT_EQ(calls, 1);
    }
}

}  // namespace
