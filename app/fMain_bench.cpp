// Speed of the main window: one tick of the live loop, and the start from
// nothing to the main window drawn (without the splash's wait).
#include "fMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QEvent>
#include <QPaintEvent>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// One tick: clock, Moon and Sun, every readout text (target: under 2 ms).
void BM_MainTick(benchmark::State& s) {
    Observer.ObserverLatitude = 0.9;
    Observer.ObserverLongitude = 0.1;
    MainStateRec st;
    double jd = 2461115.3541666665;
    StartClock(st, ClockFromUtcJD(jd, 0));
    ShowMonthState(st);
    for (auto _ : s) {
        jd += 1.0 / 86400;
        benchmark::DoNotOptimize(MainTick(st, ClockFromUtcJD(jd, 0)));
    }
}
BENCHMARK(BM_MainTick)->Unit(benchmark::kMicrosecond);

QApplication& App() {
    static int argc = 1;
    static char name[] = "fMain_bench";
    static char* argv[] = {name, nullptr};
    // Never destroyed: its end, after the other statics of the run (the
    // database layer's among them), would clean up what is already gone.
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// The program's folder with its skin and data: $ORB_RUNTIME_DIR, else the
// build's own.
QString RuntimeDir() {
    if (const char* dir = std::getenv("ORB_RUNTIME_DIR")) return QString::fromLocal8Bit(dir);
    return QStringLiteral(ORB_BENCH_RUNTIME_DIR);
}

long ResidentKiB() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts[1].toLong() * 4 : 0;
}

// From nothing to the main window shown and drawn once (target: under 1 s);
// the resident memory afterwards is reported (target: under 150 MB).
void BM_StartToMainWindow(benchmark::State& s) {
    App();
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    ProgramSettings().SetFilePath(home.filePath(QStringLiteral("settings.ini")));
    PlatformServices quiet;
    quiet.MessageBox = [](const MessageBoxRequest&) { return static_cast<int>(mrOk); };
    quiet.OpenUrl = [](const QString&) {};
    ScopedServices keep(quiet);
    for (auto _ : s) {
        MainContext ctx;
        ctx.SplashWaitMs = 0;
        ctx.FactBoxModal = false;
        ctx.AppFolder = RuntimeDir();
        TMain* m = CreateForm<TMain>(ctx);
        SetMainForm(m);
        m->Show();
        m->Timer1Timer();
        QCoreApplication::processEvents();
        s.PauseTiming();
        s.counters["rss_MiB"] = ResidentKiB() / 1024.0;
        DestroyAllForms();
        SetMainForm(nullptr);
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
}
BENCHMARK(BM_StartToMainWindow)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same with 40,000 saved places in the settings file (target: still
// under 1 s more than without them).
void BM_StartToMainWindowWith40000Places(benchmark::State& s) {
    App();
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("settings.ini"));
    {
        QByteArray text = "[HKEY_ORBEL_LINE]\nVersion=V3.00\nLocation=Place 0\n";
        for (int i = 0; i < 40000; ++i)
            text += "[Software\\Hollowmere\\User\\Place " + QByteArray::number(i) +
                    "]\nLatitude=513000 North\nLongitude=0000500 West\nTimezone=24\nDST=False\n";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
    PlatformServices quiet;
    quiet.MessageBox = [](const MessageBoxRequest&) { return static_cast<int>(mrOk); };
    quiet.OpenUrl = [](const QString&) {};
    ScopedServices keep(quiet);
    for (auto _ : s) {
        ProgramSettings().SetFilePath(path);
        MainContext ctx;
        ctx.SplashWaitMs = 0;
        ctx.FactBoxModal = false;
        ctx.AppFolder = RuntimeDir();
        TMain* m = CreateForm<TMain>(ctx);
        SetMainForm(m);
        m->Show();
        m->Timer1Timer();
        QCoreApplication::processEvents();
        s.PauseTiming();
        DestroyAllForms();
        SetMainForm(nullptr);
        QCoreApplication::processEvents();
        s.ResumeTiming();
    }
}
BENCHMARK(BM_StartToMainWindowWith40000Places)->Unit(benchmark::kMillisecond)->Iterations(3);

// The main window shown on a clock the benchmark moves (jd, UT), its own
// timer stopped, in a settings file of its own and with no boxes or browser;
// closed with the benchmark.
class TickingWindow {
public:
    TickingWindow() : keep_(Quiet()) {
        App();
        ProgramSettings().SetFilePath(home_.filePath(QStringLiteral("settings.ini")));
        MainContext ctx;
        ctx.SplashWaitMs = 0;
        ctx.FactBoxModal = false;
        ctx.Clock = [this] { return ClockFromUtcJD(jd, 0); };
        ctx.AppFolder = RuntimeDir();
        Window = CreateForm<TMain>(ctx);
        SetMainForm(Window);
        Window->Show();
        Window->Timer1.SetEnabled(false);
    }
    ~TickingWindow() {
        DestroyAllForms();
        SetMainForm(nullptr);
    }
    TickingWindow(const TickingWindow&) = delete;
    TickingWindow& operator=(const TickingWindow&) = delete;

    double jd = 2461115.3541666665;
    TMain* Window = nullptr;

private:
    static PlatformServices Quiet() {
        PlatformServices quiet;
        quiet.MessageBox = [](const MessageBoxRequest&) { return static_cast<int>(mrOk); };
        quiet.OpenUrl = [](const QString&) {};
        return quiet;
    }
    QTemporaryDir home_;
    ScopedServices keep_;
};

// One tick of the window: the model's tick and every readout drawn, the Moon
// picture included whenever it is due (target: under 2 ms).
void BM_WindowTick(benchmark::State& s) {
    TickingWindow w;
    TMain* m = w.Window;
    double& jd = w.jd;
    for (auto _ : s) {
        jd += 1.0 / 86400;
        m->Timer1Timer();
    }
}
BENCHMARK(BM_WindowTick)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The idle program: one tick of the live clock (a second later, nothing else
// changed) with the window's repainting that it causes. painted_px is the
// area the tick has repainted, summed over the window and its controls;
// whole_px the window's own area, for comparison.
class PaintArea : public QObject {
public:
    explicit PaintArea(QWidget* window) : window_(window) { qApp->installEventFilter(this); }
    ~PaintArea() override { qApp->removeEventFilter(this); }
    double Pixels = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == window_) {
            for (const QRect& r : static_cast<QPaintEvent*>(e)->region()) Pixels += double(r.width()) * r.height();
        }
        return false;
    }

private:
    QWidget* window_;
};

void BM_IdleTickPaintArea(benchmark::State& s) {
    TickingWindow w;
    TMain* m = w.Window;
    double& jd = w.jd;
    for (int i = 0; i < 3; ++i) {
        m->Timer1Timer();
        QCoreApplication::processEvents();
    }
    PaintArea area(m);
    long ticks = 0;
    for (auto _ : s) {
        jd += 1.0 / 86400;
        m->Timer1Timer();
        QCoreApplication::processEvents();
        ++ticks;
    }
    s.counters["painted_px"] = area.Pixels / double(std::max(1L, ticks));
    s.counters["whole_px"] = double(m->width()) * m->height();
}
BENCHMARK(BM_IdleTickPaintArea)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

BENCHMARK_MAIN();
