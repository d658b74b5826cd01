// Any bytes as the settings file at start: the load step must leave every
// field of the settings record within its range, and a second start from
// what the first one saved must find nothing more to repair, and the start
// after that nothing more to write.
#include "fConfigData.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

struct QuietHooks : ConfigLoadHooks {
    QSize ScreenSize() override { return {1024, 768}; }
    QSize MainWindowSize() override { return {800, 600}; }
    void MoveMainWindow(int, int) override {}
    void ShowFirstRunInformation(const QString&) override {}
    void OpenHelpPage(const QString&) override {}
    void ShowTimeZoneWarning(const QString&) override { ++timeZoneWarnings; }
    void ShowSettingsWarning(const QString&) override {}
    int timeZoneWarnings = 0;
};

bool Digits(const QString& text, int maximum) {
    const QString t = text.trimmed();
    if (t.isEmpty()) return false;
    for (const QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return t.toInt() <= maximum;
}

void CheckRanges(const ConfigDataRec& c) {
    Check(Digits(c.LatDeg, 90) && Digits(c.LatMin, 59) && Digits(c.LatSec, 59));
    Check(Digits(c.LongDeg, 180) && Digits(c.LongMin, 59) && Digits(c.LongSec, 59));
    Check(c.DayOrder <= 6 && c.DateLayoutIdx <= 1 && c.PhaseDensity <= 100);
    Check(c.TimeZone >= 0 && c.TimeZone <= 48);
    Check(c.Resolution >= 1 && c.Resolution <= 4);
    Check(c.OpticalSetup >= 0 && c.OpticalSetup <= 3 && c.LEOpticalSetup >= 0 && c.LEOpticalSetup <= 3);
    Check(c.FeatureIdx >= 0 && c.FeatureIdx <= 21);
    Check(c.IdentifyColour >= 0 && c.IdentifyColour <= 0xFFFFFF);
    Check(c.EyepieceColour >= 0 && c.EyepieceColour <= 0xFFFFFF);
    for (const ColourValue colour : c.LabelColour) Check(colour >= 0 && colour <= 0xFFFFFF);
    Check(c.LabelFontSize >= 0.1 && c.LabelFontSize <= 51.2 && c.LabelFontStyle <= 3);
    Check(c.PixelThreshhold >= 0 && c.PixelThreshhold <= 999);
    Check(c.RingWidth >= 0 && c.RingWidth <= 99 && c.TooltipPause >= 0 && c.TooltipPause <= 99000);
    Check(!c.PrinterType.trimmed().isEmpty() && !c.LabelFontName.isEmpty());
    Check(c.Version == ConfigVersionText);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const auto store = SettingsStore::FromText(bytes);
    QuietHooks hooks;
    ConfigDataRec first;
    LoadConfigData(*store, hooks, QStringLiteral("/nonexistent"), first);
    CheckRanges(first);

    // The next start reads what this one saved (and adds what a first run
    // leaves out); the start after it finds nothing more to change.
    const auto next = SettingsStore::FromText(store->ToText().toUtf8());
    QuietHooks again;
    ConfigDataRec second;
    LoadConfigData(*next, again, QStringLiteral("/nonexistent"), second);
    CheckRanges(second);
    Check(again.timeZoneWarnings == 0);
    const auto third = SettingsStore::FromText(next->ToText().toUtf8());
    QuietHooks once_more;
    ConfigDataRec last;
    LoadConfigData(*third, once_more, QStringLiteral("/nonexistent"), last);
    Check(third->ToText() == next->ToText());
    return 0;
}
