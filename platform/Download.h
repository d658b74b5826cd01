#pragma once
// File download for the news windows.
//
// TDownload fetches an http or https address into a file on the event loop
// of the thread that made it, without ever waiting on it: the windows go on
// taking input and repainting while it runs, however slowly the server
// answers. DownloadUrlToFile does the same and returns only at the end (for
// work off the user-interface thread and for tests; no window waits on it).
//
// The file is replaced only by a complete, successful answer: the body is
// written to a temporary file beside the target and renamed over it at the
// end. A failure of any kind (no connection, an answer other than 2xx, an
// empty answer such as "204 No Content", a body shorter than announced, a
// stall, the size cap, a redirect to another kind of address or too many
// redirects, a write error) leaves the old file as it was and creates no new
// one. Only the body of a 2xx answer is read: any other answer ends the hop
// as soon as its status line is in (a redirect goes on to its address, an
// error answer ends the download with "the server answered 404 Not Found"),
// however long the body the server goes on sending. No more than a small,
// fixed amount of the body is held in memory at any time, however long the
// body.
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

struct DownloadLimits {
    std::int64_t maxBytes = 16 * 1024 * 1024;  // size cap of the body stored (the news files are a few kilobytes)
    int stallTimeoutMs = 20000;                // longest wait without any data
    int totalTimeoutMs = 120000;               // longest whole transfer
    int maxRedirects = 5;
};

// Called with the bytes received so far, each time more arrive; the count
// only ever grows. It must not delete the download that calls it.
using DownloadProgress = std::function<void(std::int64_t bytesSoFar)>;

// One download. `done` is called once, from the event loop (never from the
// constructor), with true when the whole body of a 2xx answer is in
// `fileName`, else false and why, as a clause for the program's own
// messages ("the server answered 404 Not Found", "the server did not answer
// within 20 seconds", "the file arrived incomplete (100 of 1000 bytes)");
// the download may be deleted inside `done`. Deleting it earlier stops the
// transfer at once: the target stays as it was, no temporary file is left
// and `done` is never called.
class TDownload : public QObject {
public:
    using Done = std::function<void(bool ok, const QString& errorText)>;
    TDownload(const QString& url, const QString& fileName, DownloadProgress progress, const DownloadLimits& limits,
              Done done);
    ~TDownload() override;
    TDownload(const TDownload&) = delete;
    TDownload& operator=(const TDownload&) = delete;

    // False once the transfer has ended (`done` may still be on its way).
    bool Running() const { return !ended_; }

private:
    void StartRequest();
    // Acts on the current hop's status line once it is in: follows a
    // redirect, ends on an error answer or on a 2xx body announced larger
    // than the cap. True when the hop's body is to be read.
    bool CheckAnswer();
    void Drain();
    void RequestFinished();
    // Ends the transfer: the file committed when why is empty, else
    // discarded; `done` follows from the event loop.
    void End(QString why);
    void DropReply();

    QString fileName_;
    DownloadProgress progress_;
    DownloadLimits limits_;
    Done done_;
    QUrl address_;
    QSaveFile out_;
    std::unique_ptr<QNetworkAccessManager> manager_;
    QNetworkReply* reply_ = nullptr;  // the current hop's answer, owned by manager_
    QTimer deadline_;                 // the whole transfer, redirects included
    int hop_ = 0;
    std::int64_t total_ = 0, reported_ = 0;
    bool ended_ = false;
};

// TDownload run to its end on a local event loop that holds back user input;
// true when the whole body of a 2xx answer is in `fileName`. On false,
// `errorText` (when given) says why.
bool DownloadUrlToFile(const QString& url, const QString& fileName, const DownloadProgress& progress = {},
                       const DownloadLimits& limits = {}, QString* errorText = nullptr);
