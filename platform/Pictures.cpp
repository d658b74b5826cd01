/*
 * Resolves a path whatever its letter case and decodes the picture there, either anew for each
 * call or through a cache shared by the whole process. Both loaders first look the path up, which
 * throws when no regular file matches, then use the same decoder. The cache is keyed by the
 * absolute path found, so spellings that resolve to one path share an entry. One mutex guards its
 * map, byte total and load counter, and is not held while a file is decoded.
 */
#include "Pictures.h"

#include "Guard.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>

#include <mutex>

QString FindFileCaseInsensitive(const QString& rawPath) {
    QString path = rawPath;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty()) return {};
    if (QFileInfo::exists(path)) return path;

    const bool absolute = path.startsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString current = absolute ? QStringLiteral("/") : QStringLiteral(".");
    for (int i = 0; i < parts.size(); ++i) {
        const QString& name = parts[i];
        const QString joined = current.endsWith(QLatin1Char('/')) ? current + name : current + QLatin1Char('/') + name;
        // The dot names must be taken as they are: the listing below leaves them out, so they
        // would never match there.
        if (name == QLatin1String(".") || name == QLatin1String("..") || QFileInfo::exists(joined)) {
            current = joined;
            continue;
        }
        const QStringList entries =
            QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                    QDir::Name);
        QString match;
        for (const QString& e : entries) {
            if (e.compare(name, Qt::CaseInsensitive) == 0) {
                match = e;
                break;
            }
        }
        if (match.isEmpty()) return {};
        current = current.endsWith(QLatin1Char('/')) ? current + match : current + QLatin1Char('/') + match;
    }
    // A relative search starts at ".", so "Interface/a.png" may be found as "./interface/a.png"
    // and is returned as "interface/a.png".
    if (!absolute && current.startsWith(QLatin1String("./"))) current = current.mid(2);
    return current;
}

namespace {

// The file that `path` names, or EPictureFileError.
QFileInfo PictureFileOf(const QString& path) {
    const QString found = FindFileCaseInsensitive(path);
    QFileInfo info(found);
    // The lookup also finds folders, so isFile() is needed to turn those away.
    if (found.isEmpty() || !info.isFile())
        throw EPictureFileError(QStringLiteral("Cannot open file \"%1\". No such file.").arg(path));
    return info;
}

QImage DecodePicture(const QString& found, const QString& path) {
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        throw EPictureFormatError(
            QStringLiteral("The file \"%1\" is not a readable picture (%2).").arg(path, reader.errorString()));
    // Both formats take four bytes per pixel, so a 100 by 50 picture counts as 20,000 bytes in the
    // cache.
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                     : QImage::Format_RGB32);
}

struct SharedPicture {
    QImage picture;
    qint64 fileSize = 0;
    QDateTime fileTime;
    quint64 lastLoad = 0;  // the cache's load count at its last load
};

// `bytes` equals the summed sizeInBytes() of the pictures in `byFile`, so every insertion,
// replacement or removal must adjust it. Trim takes no lock itself; its caller holds the mutex.
struct SharedPictures {
    std::mutex mutex;
    QHash<QString, SharedPicture> byFile;  // absolute path of the file found
    qsizetype bytes = 0;
    quint64 loads = 0;

    // Gives up the least recently loaded pictures beyond the limit, never
    // the one named `keep`.
    void Trim(const QString& keep) {
        // The last entry stays even when it alone exceeds the limit. Here end() means that no
        // candidate has been chosen yet.
        while (bytes > kSharedPicturesBytes && byFile.size() > 1) {
            auto oldest = byFile.end();
            for (auto it = byFile.begin(); it != byFile.end(); ++it)
                if (it.key() != keep && (oldest == byFile.end() || it->lastLoad < oldest->lastLoad)) oldest = it;
            if (oldest == byFile.end()) return;
            bytes -= oldest->picture.sizeInBytes();
            byFile.erase(oldest);
        }
    }
};

SharedPictures& Shared() {
    static SharedPictures shared;
    return shared;
}

}  // namespace

QImage LoadPictureFile(const QString& path) {
    const QFileInfo info = PictureFileOf(path);
    return DecodePicture(info.filePath(), path);
}

QImage LoadSharedPictureFile(const QString& path) {
    const QFileInfo info = PictureFileOf(path);
    const QString key = info.absoluteFilePath();
    // Size and time are read before decoding. If the file changes meanwhile, the entry carries the
    // old values, and the next load sees the difference and decodes again.
    const qint64 size = info.size();
    const QDateTime time = info.lastModified();
    SharedPictures& shared = Shared();
    {
        const std::lock_guard<std::mutex> lock(shared.mutex);
        const auto it = shared.byFile.find(key);
        if (it != shared.byFile.end() && it->fileSize == size && it->fileTime == time) {
            it->lastLoad = ++shared.loads;
            return it->picture;
        }
    }
    // Two threads that miss the same file may both decode it; the later one replaces the entry.
    QImage picture = DecodePicture(info.filePath(), path);
    const std::lock_guard<std::mutex> lock(shared.mutex);
    SharedPicture& kept = shared.byFile[key];
    // A new entry holds a null picture of 0 bytes, so one formula serves both cases: replacing
    // 20,000 bytes with 30,000 adds 10,000.
    shared.bytes += picture.sizeInBytes() - kept.picture.sizeInBytes();
    kept = {picture, size, time, ++shared.loads};
    shared.Trim(key);
    return picture;
}

