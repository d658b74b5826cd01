// Any text typed or pasted into a number box and read by the number-box
// helpers: the filtered box holds only what its mode allows, the validators
// leave either an empty box or digits within the range, and the readers of
// whole numbers give values that write back to themselves.
#include "fConfigData.h"
#include "fGlobals.h"
#include "Services.h"

#include <QApplication>

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

bool AllDigits(const QString& t) {
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Both live until the process ends: Qt's own globals are gone by the time
// static objects would be destroyed.
QApplication* g_app = nullptr;
ScopedMessageLog* g_boxes = nullptr;  // the validators' boxes answer at once (cleared after every input)
TEdit* g_edit = nullptr;              // one box for every input, as a window keeps its box

}  // namespace

// fontconfig, which Qt's font database loads once, leaks part of its parsed
// configuration; nothing of ours (the same entry as the test suite's).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    g_app = new QApplication(*argc, *argv);
    g_boxes = new ScopedMessageLog;
    // The font set-up that the first text box does once for the whole run,
    // done here so that the leak check of the first input does not see it.
    g_edit = new TEdit(nullptr);
    g_edit->SetText(QStringLiteral("0"));
    (void)g_edit->sizeHint();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t control = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    int value = -1;
    if (NumberBoxValue(text, value)) Check(value >= 0 && value <= 999 && AllDigits(text.trimmed()));
    std::int32_t whole = 0;
    if (TryParseSettingInt(text, whole)) {
        std::int32_t again = 0;
        Check(TryParseSettingInt(SettingIntText(whole), again) && again == whole);
    }
    int version = -1;
    if (ParseConfigVersion(text, version)) Check(version >= 0 && version <= 999);
    QString padded;
    PadWithZeros(text, control % 9, padded);
    Check(padded.size() <= 6);

    // Typed, then pasted, into a filtered box.
    const std::uint8_t mode = control & 1;
    TEdit& edit = *g_edit;
    edit.SetText(QString());
    edit.OnKeyPress = [mode](QChar& key) { FilterNumericKey(key, mode); };
    for (const QChar c : text.left(64)) {
        QChar key = c;
        FilterNumericKey(key, mode);
        if (!key.isNull() && key.isPrint()) edit.insert(QString(key));
    }
    edit.PasteText(text);
    for (const QChar c : edit.Text())
        Check((c >= u'0' && c <= u'9') || (mode == 1 && (c == u'.' || c == u'-')));

    // The validators, on the raw text.
    edit.SetText(text);
    const int maximum = (control & 2) ? 180 : 90;
    switch ((control >> 2) % 3) {
        case 0: ValidateDegreesEdit(&edit, maximum); break;
        case 1: ValidateMinutesEdit(&edit); break;
        default: ValidateSecondsEdit(&edit); break;
    }
    g_boxes->Clear();
    const QString result = edit.Text();
    if (!result.isEmpty()) {
        Check(AllDigits(result) && result.size() >= 2);
        const int limit = (control >> 2) % 3 == 0 ? maximum : 59;
        Check(result.toLongLong() <= limit);
    }
    return 0;
}
