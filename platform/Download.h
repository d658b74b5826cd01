#pragma once
// File download for the news windows.
//
// DownloadUrlToFile fetches an http or https address into a file and reports
// the running byte count. It returns only when the transfer has ended; while
// it runs, the program's timers and repaints go on but user input waits.
//
// The file is replaced only by a complete, successful answer: the body is
// written to a temporary file beside the target and renamed over it at the
// end. A failure of any kind (no connection, an answer other than 2xx, an
// empty answer such as "204 No Content", a body shorter than announced, a
// stall, the size cap, a redirect to another kind of address or too many
// redirects, a write error) leaves the old file as it was and creates no new
// one. No more than a small, fixed amount of the body is held in memory at
// any time, however long the body.
#include <QString>

#include <cstdint>
#include <functional>

struct DownloadLimits {
    std::int64_t maxBytes = 16 * 1024 * 1024;  // body size cap (the news files are a few kilobytes)
    int stallTimeoutMs = 20000;                // longest wait without any data
    int totalTimeoutMs = 120000;               // longest whole transfer
    int maxRedirects = 5;
};

// Called with the bytes received so far, each time more arrive; the count
// only ever grows.
using DownloadProgress = std::function<void(std::int64_t bytesSoFar)>;

// True when the whole body of a 2xx answer is in `fileName`. On false,
// `errorText` (when given) says why, for the program's own messages.
bool DownloadUrlToFile(const QString& url, const QString& fileName, const DownloadProgress& progress = {},
                       const DownloadLimits& limits = {}, QString* errorText = nullptr);
