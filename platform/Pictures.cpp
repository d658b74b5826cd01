#include "Pictures.h"

#include "Guard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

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
    if (!absolute && current.startsWith(QLatin1String("./"))) current = current.mid(2);
    return current;
}

QImage LoadPictureFile(const QString& path) {
    const QString found = FindFileCaseInsensitive(path);
    if (found.isEmpty() || !QFileInfo(found).isFile())
        throw EPictureFileError(QStringLiteral("Cannot open file \"%1\". No such file.").arg(path));
    QFile file(found);
    if (!file.open(QIODevice::ReadOnly))
        throw EPictureFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QImageReader reader(&file);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull())
        throw EPictureFormatError(
            QStringLiteral("The file \"%1\" is not a readable picture (%2).").arg(path, reader.errorString()));
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                     : QImage::Format_RGB32);
}
