// How long each window takes from the click that opens it to its first
// drawing, for every kind of window in the opener registry, in the program
// as it starts: the main window shown, the windows made at start, and the
// explorer open for the windows that live beside it. Target: under 50 ms
// each. Every iteration opens the window afresh (it is closed, untimed,
// after each); first_ms is the first opening in the run, the one that
// reads the window's pictures for the first time.
#include "ExplorerWindows.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SkinForm.h"
#include "ToolWindows.h"
#include "fConfigData.h"
#include "fMain.h"
#include "fObserver.h"
#include "fPrintOptions.h"
#include "fTimesList.h"
#include "fWindowOpeners.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

// The offscreen screen's notes ("does not support raise()") say nothing here.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// The program started once for the whole run, in a home of its own.
struct Program {
    Program() {
        qInstallMessageHandler(Quiet);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toUtf8());
        app = std::make_unique<QApplication>(argc, argv);
        // A second run with the facts switched off: no fact box over the windows.
        {
            QFile f(home.filePath(QStringLiteral("settings.ini")));
            f.open(QIODevice::WriteOnly);
            f.write("[HKEY_ORBEL_LINE]\nVersion=V3.00\nDisableFactinos=True\n");
        }
        ProgramSettings().SetFilePath(home.filePath(QStringLiteral("settings.ini")));
        PlatformServices quiet;
        quiet.MessageBox = [](const MessageBoxRequest&) { return static_cast<int>(mrOk); };
        quiet.OpenUrl = [](const QString&) {};
        services = std::make_unique<ScopedServices>(quiet);
        RegisterToolWindows();
        RegisterExplorerWindows();
        MainContext ctx;
        ctx.SplashWaitMs = 0;
        ctx.FactBoxModal = false;
        ctx.AppFolder = QStringLiteral(ORB_BENCH_RUNTIME_DIR);
        main = CreateForm<TMain>(ctx);
        SetMainForm(main);
        main->Show();
        TimesList();
        PrintOptions();
        CreateStartToolWindows();
        Settle();
        main->Timer1.SetEnabled(false);
    }

    static void Settle() {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    QTemporaryDir home;
    int argc = 1;
    char name[16] = "windows_bench";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> app;
    std::unique_ptr<ScopedServices> services;
    QPointer<TMain> main;
};

Program& TheProgram() {
    static Program p;
    return p;
}

// The kinds that live beside the explorer (opened from it or from its
// windows).
bool BesideExplorer(TWindowKind k) {
    switch (k) {
    case TWindowKind::FeatureSearch:
    case TWindowKind::UserFeatures:
    case TWindowKind::MapMenu:
    case TWindowKind::FeatureMenu:
    case TWindowKind::FeatureImages:
    case TWindowKind::FeatureNotes:
    case TWindowKind::EyepieceMenu:
    case TWindowKind::ExplorerPrintMenu:
    case TWindowKind::LabelSetup:
        return true;
    default:
        return false;
    }
}

TSkinForm* Explorer() { return OpenedWindow(TWindowKind::Explorer); }

// Watches for the new window's first drawing: the first top-level window
// shown that was not open before, and the first paint of it or of any of
// its controls.
class FirstPaint : public QObject {
public:
    FirstPaint() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) before_.insert(w);
        qApp->installEventFilter(this);
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }

    QPointer<QWidget> window;
    bool painted = false;  // a paint of the window has begun
    qint64 drawnAtNs = 0;  // the drawing pass that painted it had ended

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!o->isWidgetType()) return false;
        auto* w = static_cast<QWidget*>(o);
        if (e->type() == QEvent::Show && w->isWindow() && !window && !before_.contains(w)) window = w;
        if (e->type() == QEvent::Paint && window && w->window() == window) painted = true;
        return false;
    }

public:
    QElapsedTimer clock;

private:
    QSet<QWidget*> before_;
};

void BM_OpenWindow(benchmark::State& state) {
    Program& program = TheProgram();
    const auto kind = static_cast<TWindowKind>(state.range(0));
    // The feature windows also with the extended catalogue, the longest lists.
    const bool extended = state.range(1) != 0;
    const bool wasExtended = ConfigData.UseExtendedData;
    ConfigData.UseExtendedData = extended;
    state.SetLabel(WindowKindName(kind).toStdString() + (extended ? " (extended catalogue)" : ""));
    double first = -1.0;
    for (auto _ : state) {
        // Untimed: the explorer open (or closed) as the kind needs.
        if (kind == TWindowKind::Explorer && Explorer()) Explorer()->Close();
        if (BesideExplorer(kind) && !Explorer()) OpenWindow(TWindowKind::Explorer);
        Program::Settle();
        WindowOpenArgs a;
        TSkinForm* from = BesideExplorer(kind) ? Explorer() : static_cast<TSkinForm*>(program.main.data());
        a.Caller = from->Name();
        a.From = from;
        a.Position = QPoint(from->Left() + 60, from->Top() + 60);
        a.Date = Observer.SelectedDate;
        a.Index = ConfigData.FeatureIdx;
        if (kind == TWindowKind::FeatureMenu || kind == TWindowKind::FeatureImages ||
            kind == TWindowKind::FeatureNotes) {
            a.Index = -1;
            a.Type = QStringLiteral("Crater");
            a.Name = QStringLiteral("Copernicus");
            a.Latitude = 9.62;
            a.Longitude = -20.08;
        }

        FirstPaint watch;
        // A modal window (the label settings) is closed from inside its own
        // loop once it has been drawn.
        QTimer closeModal;
        closeModal.setInterval(0);
        QObject::connect(&closeModal, &QTimer::timeout, [&watch] {
            if (!watch.painted || !watch.window || watch.drawnAtNs) return;
            auto* f = dynamic_cast<TSkinForm*>(watch.window.data());
            if (!f || !f->InModal()) return;
            watch.drawnAtNs = watch.clock.nsecsElapsed();
            f->SetModalResult(mrCancel);
        });
        closeModal.start();
        watch.clock.start();
        OpenWindow(kind, a);
        while (!watch.painted && watch.clock.elapsed() < 5000) QCoreApplication::processEvents();
        if (!watch.drawnAtNs) watch.drawnAtNs = watch.clock.nsecsElapsed();
        closeModal.stop();
        if (!watch.painted) {
            state.SkipWithError("the window was not drawn");
            break;
        }
        const double seconds = double(watch.drawnAtNs) / 1e9;
        state.SetIterationTime(seconds);
        if (first < 0) first = seconds * 1e3;

        if (auto* f = dynamic_cast<TSkinForm*>(watch.window.data()); f && f->isVisible()) f->Close();
        Program::Settle();
    }
    state.counters["first_ms"] = first;
    ConfigData.UseExtendedData = wasExtended;
}
BENCHMARK(BM_OpenWindow)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kWindowKindCount - 1, 1), {0}})
    ->Args({int(TWindowKind::FeaturesList), 1})
    ->Args({int(TWindowKind::LunarFeatures), 1})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
