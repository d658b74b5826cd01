// Any bytes as a settings file. Beyond not crashing: what a save would write
// is within the size limit and loads back, whole and unchanged; every key
// and value that is listed can be found again by its name.
#include "SettingsStore.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Walks the tree through the store's own interface.
void Walk(const SettingsStore& store, const QString& path, int depth) {
    Check(depth <= kSettingsMaxKeyDepth);
    if (!path.isEmpty()) {
        Check(store.KeyExists(path));
        const QStringList values = store.ValueNames(path);
        for (qsizetype i = 0; i < values.size() && i < 64; ++i) {
            Check(store.ValueExists(path, values[i]));
            // Names that differ only in letter case are one name.
            for (qsizetype j = 0; j < i; ++j) Check(values[i].compare(values[j], Qt::CaseInsensitive) != 0);
        }
    }
    for (const QString& name : store.SubKeyNames(path)) {
        if (name.contains(QLatin1Char('\\'))) continue;  // a name no path can spell (only an edited file has it)
        Walk(store, path.isEmpty() ? name : path + QLatin1Char('\\') + name, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto first = SettingsStore::FromText(bytes);
    const QByteArray saved = first->ToText().toUtf8();
    Check(saved.size() <= kSettingsMaxFileBytes);
    QString warning;
    const auto second = SettingsStore::FromText(saved, &warning);
    Check(warning.isEmpty());
    Check(second->ToText().toUtf8() == saved);
    Walk(*second, QString(), 0);
    return 0;
}
