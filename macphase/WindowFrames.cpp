#include "WindowFrames.h"

#include <QStringList>

namespace tidepost {

static QString FrameKey(const QString& name) { return QStringLiteral("WindowFrames/") + name; }

QRect SavedFrame(QSettings& settings, const QString& name) {
    const QStringList parts = settings.value(FrameKey(name)).toString().split(u' ');
    if (parts.size() != 4) return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].toInt(&ok);
        if (!ok) return {};
    }
    if (v[2] <= 0 || v[3] <= 0) return {};
    return QRect(v[0], v[1], v[2], v[3]);
}

void SaveFrame(QSettings& settings, const QString& name, const QRect& frame) {
    settings.setValue(FrameKey(name), QStringLiteral("%1 %2 %3 %4")
                                          .arg(frame.x())
                                          .arg(frame.y())
                                          .arg(frame.width())
                                          .arg(frame.height()));
}

}  // namespace tidepost
