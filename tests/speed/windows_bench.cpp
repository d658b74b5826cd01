// How long each window takes from the click that opens it to its first
// drawing, for every kind of window in the opener registry, in the program
// as it starts (its clock held in one month): the main window shown, the
// windows made at start, and the explorer open for the windows that live
// beside it. Target: under 50 ms each, for the first opening above all, the
// one the user waits for.
//
// Every repetition of a kind starts the program afresh, in a process of its
// own, and opens a window of the kind five times there (closed, untimed,
// after each). The time reported is the first opening, the one that reads
// the window's pictures and data for the first time in a program that has
// opened no other window; later_ms is the mean of the four after it.
// --benchmark_repetitions=N gives N first openings of each kind.
//
// The windows are drawn offscreen unless QT_QPA_PLATFORM names another
// platform: QT_QPA_PLATFORM=xcb with DISPLAY on a virtual X display times
// the drawing as a screen shows it, up to the display server's having
// taken it.
#include "ExplorerWindows.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SkinForm.h"
#include "ToolWindows.h"
#include "fApoPerigee.h"
#include "fConfigData.h"
#include "fListWindow.h"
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
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The platform's notes (the offscreen one's "does not support raise()") say
// nothing here.
void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

// 2026-03-15 20:30 UT.
constexpr double kClockUtcJD = 2461115.3541666665;

// The program started once for the whole run, in a home of its own.
struct Program {
    Program() {
        qInstallMessageHandler(Quiet);
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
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
        RegisterExplorerWindows(MainWindowExplorerContext);
        MainContext ctx;
        // One fixed instant, so that every run opens the windows for the same
        // month: March 2026, which has a lunar eclipse (3 March), the only kind
        // of month whose eclipse details the main window offers; in another
        // month its next activation closes them.
        ctx.Clock = [] { return ClockFromUtcJD(kClockUtcJD, 0); };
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

// The timed part of an opening: the click's work and the events up to the
// window's first drawing. Kept out of line, and followed by a call of
// OpeningDrawn, so that a profiler can count it alone, on every thread, in
// the program one repetition runs: with
//   valgrind --tool=callgrind --fair-sched=yes --dump-before='*OpenAndDraw*'
//     --dump-before='*OpeningDrawn*' orb_windows_bench --open-window=KIND,0
// the second profile written holds the first opening (the fair scheduling
// shares the rows among the threads alike in every run).
[[gnu::noinline]] void OpeningDrawn() { asm volatile(""); }

[[gnu::noinline]] void OpenAndDraw(FirstPaint& watch, TWindowKind kind, const WindowOpenArgs& a) {
    watch.clock.start();
    OpenWindow(kind, a);
    while (!watch.painted && watch.clock.elapsed() < 5000) QCoreApplication::processEvents();
    if (!watch.drawnAtNs) {
        // The drawing handed to the display server and taken by it (a round
        // trip; nothing to wait for offscreen).
        QGuiApplication::sync();
        watch.drawnAtNs = watch.clock.nsecsElapsed();
    }
}

// Opens a window of the kind once, as a click would, and closes it again
// (untimed): milliseconds from the click to the end of its first drawing,
// or a negative number when it was not drawn.
double OpenOnce(Program& program, TWindowKind kind) {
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
        QGuiApplication::sync();
        watch.drawnAtNs = watch.clock.nsecsElapsed();
        f->SetModalResult(mrCancel);
    });
    closeModal.start();
    OpenAndDraw(watch, kind, a);
    OpeningDrawn();
    closeModal.stop();
    if (!watch.painted) return -1.0;

    if (auto* f = dynamic_cast<TSkinForm*>(watch.window.data()); f && f->isVisible()) f->Close();
    Program::Settle();
    return double(watch.drawnAtNs) / 1e6;
}

constexpr int kOpenings = 5;
// The argument that makes the program the fresh one a repetition times:
// "--open-window=KIND,EXTENDED".
constexpr std::string_view kOpenWindowArg = "--open-window=";

// In the fresh program: opens a window of the kind kOpenings times and
// writes "opened: " with the first opening's milliseconds and the later
// ones' mean to standard output (-1 when it was not drawn). The program
// then ends at once: its clean-up is not what is timed.
[[noreturn]] void OpenWindowHere(int kind, bool extended) {
    Program& program = TheProgram();
    ConfigData.UseExtendedData = extended;
    double first = 0.0, later = 0.0;
    for (int i = 0; i < kOpenings && first >= 0; ++i) {
        const double ms = OpenOnce(program, static_cast<TWindowKind>(kind));
        if (i == 0 || ms < 0) first = ms;
        else later += ms;
    }
    std::printf("opened: %.6f %.6f\n", first, later / (kOpenings - 1));
    std::fflush(stdout);
    _exit(0);
}

// Runs this program afresh for one kind: false when it could not be run or
// the window was not drawn.
bool OpenWindowInFreshProgram(int kind, bool extended, double& firstMs, double& laterMs) {
    const std::string arg = std::string(kOpenWindowArg) + std::to_string(kind) + (extended ? ",1" : ",0");
    char self[] = "/proc/self/exe";
    char* argv[] = {self, const_cast<char*>(arg.c_str()), nullptr};
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    if (spawned != 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return false;
    const std::size_t at = text.rfind("opened: ");
    return at != std::string::npos && std::sscanf(text.c_str() + at, "opened: %lf %lf", &firstMs, &laterMs) == 2 &&
           firstMs >= 0;
}

void BM_OpenWindow(benchmark::State& state) {
    const auto kind = static_cast<int>(state.range(0));
    // The feature windows also with the extended catalogue, the longest lists.
    const bool extended = state.range(1) != 0;
    state.SetLabel(WindowKindName(static_cast<TWindowKind>(kind)).toStdString() +
                   (extended ? " (extended catalogue)" : ""));
    for (auto _ : state) {
        double first = 0.0, later = 0.0;
        if (!OpenWindowInFreshProgram(kind, extended, first, later)) {
            state.SkipWithError("the window was not drawn");
            break;
        }
        state.SetIterationTime(first / 1e3);
        state.counters["later_ms"] = later;
    }
}
BENCHMARK(BM_OpenWindow)
    ->ArgsProduct({benchmark::CreateDenseRange(0, kWindowKindCount - 1, 1), {0}})
    ->Args({int(TWindowKind::FeaturesList), 1})
    ->Args({int(TWindowKind::LunarFeatures), 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A heading click on the perigee list of the apogee and perigee window
// filled with some 20,000 perigees (about 1,500 years): the sort by
// distance, then a click back to the dates, each as the window does it
// (the rows sorted, the list's texts laid out again and its picture drawn).
// Target: under 50 ms for the two.
void BM_SortApsisList20000(benchmark::State& state) {
    TheProgram();
    WindowOpenArgs a;
    a.Caller = QStringLiteral("Main");
    OpenWindow(TWindowKind::ApoPerigee, a);
    auto* w = dynamic_cast<TApoPerigee*>(OpenedWindow(TWindowKind::ApoPerigee));
    if (!w) {
        state.SkipWithError("the window did not open");
        return;
    }
    w->txtYearFrom->SetText(QStringLiteral("1500"));
    w->txtYearTo->SetText(QStringLiteral("3010"));
    w->DisplayTimes();
    Program::Settle();
    for (auto _ : state) {
        w->lblPerigeeDist->OnClick();
        w->lblPerigeeDate->OnClick();
    }
    state.counters["rows"] = w->Perigees->EntryCount();
    w->Close();
    Program::Settle();
}
BENCHMARK(BM_SortApsisList20000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]).starts_with(kOpenWindowArg)) {
        int kind = 0, extended = 0;
        if (std::sscanf(argv[1] + kOpenWindowArg.size(), "%d,%d", &kind, &extended) != 2 || kind < 0 ||
            kind >= kWindowKindCount)
            return 2;
        OpenWindowHere(kind, extended != 0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
