/*
 * Fails a test or test suite that leaves process-wide state changed, then tries to put that state
 * back. Named watches sit in one ordered list, and each can take a snapshot that knows how to
 * compare itself with the present and how to restore. A GoogleTest listener takes a snapshot of
 * every watch when a suite or a test starts, and checks them in reverse order when it ends.
 * Installing the guard puts the process's own watches ahead of those already in the list; later
 * additions go to the end, so list order decides what is checked and restored first.
 */
#include "orb_state_guard.h"

#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <locale>
#include <map>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

extern char** environ;

namespace orbtest {
namespace {

struct Watch {
    std::string Name;
    std::function<StateSnapshot()> Take;
};

// A function-local static is built on first use, so a static initialiser in another source file
// can add a watch before this file's own statics would be ready.
std::vector<Watch>& Watches() {
    static std::vector<Watch> watches;
    return watches;
}

// ---- the state every program has --------------------------------------------

using Environment = std::map<std::string, std::string>;

Environment CurrentEnvironment() {
    Environment env;
    // environ itself may be null, for example after clearenv(), hence the test of e before *e.
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        // Splits at the first '=' only, since a value may hold more: "A=b=c" gives A the value
        // "b=c". An entry without '=' is skipped.
        const std::size_t eq = entry.find('=');
        if (eq != std::string::npos) env[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    return env;
}

std::string ShowEnvironmentChanges(const Environment& was, const Environment& is) {
    std::string out;
    auto add = [&](const std::string& part) { out += (out.empty() ? "" : "; ") + part; };
    for (const auto& [name, value] : was) {
        const auto now = is.find(name);
        if (now == is.end()) add(name + " unset (was \"" + value + "\")");
        else if (now->second != value) add(name + "=\"" + now->second + "\" (was \"" + value + "\")");
    }
    for (const auto& [name, value] : is)
        if (!was.contains(name)) add(name + "=\"" + value + "\" set");
    return out;
}

void SetEnvironment(const Environment& env) {
    // Works from a copy, because setenv and unsetenv alter the environ array while the loops run.
    const Environment now = CurrentEnvironment();
    for (const auto& [name, value] : now)
        if (!env.contains(name)) unsetenv(name.c_str());
    for (const auto& [name, value] : env) {
        const auto it = now.find(name);
        if (it == now.end() || it->second != value) setenv(name.c_str(), value.c_str(), 1);
    }
    // The C library keeps what it parsed from TZ, so it has to reread the variable after a
    // restore.
    tzset();
}

std::string WorkingFolder() {
    // With an error code nothing is thrown: a working folder that has been deleted reads as "" and
    // so differs from the saved one.
    std::error_code ec;
    return std::filesystem::current_path(ec).string();
}

// The files and folders below the temporary home: kind, size and the time
// of the last change of each file.
struct HomeEntry {
    bool Folder = false;
    std::uintmax_t Size = 0;
    std::filesystem::file_time_type Changed{};
    bool operator==(const HomeEntry&) const = default;
};
using HomeListing = std::map<std::string, HomeEntry>;

// Caches that libraries below Qt fill on first use (font lists): not the
// program's state, and the same for every test that comes later.
bool LibraryCache(const std::string& relative) {
    // rfind with position 0 tests for a prefix: ".cache/fontconfig/x" matches, while ".cache"
    // alone does not.
    for (const char* cache : {".cache/fontconfig", ".cache/mesa_shader_cache"})
        if (relative.rfind(cache, 0) == 0) return true;
    return false;
}

HomeListing ListHome() {
    namespace fs = std::filesystem;
    HomeListing listing;
    // This is the home made at program start, not the present value of HOME, so files in a
    // ScopedHome's folder are not listed here.
    const std::string& home = IsolatedHome();
    if (home.empty()) return listing;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(home, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        const std::string relative = fs::relative(it->path(), home, ec).string();
        if (LibraryCache(relative)) continue;
        HomeEntry entry;
        entry.Folder = it->is_directory(ec);
        // A folder keeps size and time at zero. Its own time moves whenever an entry is added or
        // removed inside it, which would report the folder as well as the file.
        if (!entry.Folder) {
            entry.Size = it->file_size(ec);
            entry.Changed = it->last_write_time(ec);
        }
        listing[relative] = entry;
    }
    return listing;
}

std::string ShowHomeChanges(const HomeListing& was, const HomeListing& is) {
    std::string out;
    int shown = 0, more = 0;
    auto add = [&](const std::string& part) {
        // Lists eight changes and only counts the rest: 11 changes give eight entries and then ";
        // and 3 more".
        if (shown == 8) return void(++more);
        out += (out.empty() ? "" : "; ") + part;
        ++shown;
    };
    for (const auto& [path, entry] : is) {
        const auto old = was.find(path);
        if (old == was.end()) add("~/" + path + " made");
        else if (!(old->second == entry)) add("~/" + path + " changed");
    }
    for (const auto& [path, entry] : was)
        if (!is.contains(path)) add("~/" + path + " deleted");
    if (more) out += "; and " + std::to_string(more) + " more";
    return out;
}

// Only what a test made can be taken away again.
void RemoveNewHomeEntries(const HomeListing& was) {
    namespace fs = std::filesystem;
    const std::string& home = IsolatedHome();
    // Walks a finished listing, not the live folder, so deleting is harmless to the loop. A new
    // folder sorts before its contents and takes them along; remove_all on a path already gone is
    // no error.
    for (const auto& [path, entry] : ListHome())
        if (!was.contains(path)) {
            std::error_code ec;
            fs::remove_all(fs::path(home) / path, ec);
        }
}

// How far a file may grow, and what SIGXFSZ does beyond.
struct FileSizeState {
    rlim_t Limit = RLIM_INFINITY;
    void (*Handler)(int) = SIG_DFL;
    bool operator==(const FileSizeState&) const = default;
};

FileSizeState CurrentFileSizeState() {
    FileSizeState s;
    rlimit r{};
    if (getrlimit(RLIMIT_FSIZE, &r) == 0) s.Limit = r.rlim_cur;
    struct sigaction a {};
    if (sigaction(SIGXFSZ, nullptr, &a) == 0) s.Handler = a.sa_handler;
    return s;
}

void SetFileSizeState(const FileSizeState& s) {
    rlimit r{};
    // Reads the limits first so that the hard limit is passed back unchanged; only the soft limit
    // is replaced.
    if (getrlimit(RLIMIT_FSIZE, &r) == 0) {
        r.rlim_cur = s.Limit;
        setrlimit(RLIMIT_FSIZE, &r);
    }
    std::signal(SIGXFSZ, s.Handler);
}

void WatchProcessState() {
    std::vector<Watch> base;
    auto add = [&](std::string name, std::function<StateSnapshot()> take) {
        base.push_back({std::move(name), std::move(take)});
    };
    add("the environment", [] {
        // Both lambdas share one saved copy, which lives as long as the snapshot does.
        auto saved = std::make_shared<const Environment>(CurrentEnvironment());
        return StateSnapshot{[saved] {
                                 const Environment now = CurrentEnvironment();
                                 return now == *saved ? std::string() : ShowEnvironmentChanges(*saved, now);
                             },
                             [saved] { SetEnvironment(*saved); }};
    });
    add("the C locale", [] {
        // Passing nullptr only asks for the name. It is copied into a string because a later
        // setlocale call may overwrite the buffer returned.
        auto saved = std::make_shared<const std::string>(std::setlocale(LC_ALL, nullptr));
        return StateSnapshot{[saved] {
                                 const std::string now = std::setlocale(LC_ALL, nullptr);
                                 return now == *saved ? std::string() : "was " + *saved + ", is " + now;
                             },
                             [saved] { std::setlocale(LC_ALL, saved->c_str()); }};
    });
    add("the C++ global locale", [] {
        // A default-constructed std::locale is a copy of the current global one. Restoring a named
        // locale through std::locale::global also sets the C locale, whose own watch stands
        // earlier in the list and is therefore checked afterwards.
        auto saved = std::make_shared<const std::locale>();
        return StateSnapshot{[saved] {
                                 const std::locale now;
                                 return now == *saved ? std::string() : "was " + saved->name() + ", is " + now.name();
                             },
                             [saved] { std::locale::global(*saved); }};
    });
    add("the working folder", [] {
        auto saved = std::make_shared<const std::string>(WorkingFolder());
        return StateSnapshot{[saved] {
                                 const std::string now = WorkingFolder();
                                 return now == *saved ? std::string() : "was " + *saved + ", is " + now;
                             },
                             [saved] {
                                 std::error_code ec;
                                 std::filesystem::current_path(*saved, ec);
                             }};
    });
    add("the file size limit (FileSizeLimit)", [] {
        auto saved = std::make_shared<const FileSizeState>(CurrentFileSizeState());
        return StateSnapshot{[saved] {
                                 const FileSizeState now = CurrentFileSizeState();
                                 return now == *saved ? std::string()
                                                      : "was " + std::to_string(saved->Limit) + " bytes, is " +
                                                            std::to_string(now.Limit);
                             },
                             [saved] { SetFileSizeState(*saved); }};
    });
    add("the files of the temporary home", [] {
        auto saved = std::make_shared<const HomeListing>(ListHome());
        return StateSnapshot{[saved] {
                                 const HomeListing now = ListHome();
                                 return now == *saved ? std::string() : ShowHomeChanges(*saved, now);
                             },
                             [saved] { RemoveNewHomeEntries(*saved); }};
    });
    // First: checked and restored last, after the windows and globals that
    // may still read them.
    Watches().insert(Watches().begin(), base.begin(), base.end());
}

// ---- the guard ---------------------------------------------------------------

using Snapshots = std::vector<std::pair<std::string, StateSnapshot>>;

Snapshots TakeAll() {
    Snapshots all;
    for (const Watch& w : Watches()) all.emplace_back(w.Name, w.Take());
    return all;
}

// Newest watches first: the windows before the globals they read, the
// process's own state last.
void CheckAll(Snapshots& all, const std::string& who) {
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const std::string changes = it->second.Changes();
        if (changes.empty()) continue;
        // A non-fatal failure, so the loop goes on and the remaining watches are still compared
        // and restored.
        ADD_FAILURE() << who << " left " << it->first << " changed: " << changes
                      << "\n(every test leaves the process as it found it: restore it with a scope or"
                         " fixture, see tests/support/orb_state_guard.h)";
        it->second.Restore();
    }
    // Drops the saved copies; the next start event fills the list anew.
    all.clear();
}

// Keeps two levels of snapshots. The suite's is taken before SetUpTestSuite and checked after
// TearDownTestSuite, so it catches what those leave behind; a test's own snapshot already includes
// the suite's set-up and does not blame the test for it.
class StateGuard : public ::testing::EmptyTestEventListener {
    void OnTestSuiteStart(const ::testing::TestSuite&) override { suite_ = TakeAll(); }
    void OnTestStart(const ::testing::TestInfo&) override { test_ = TakeAll(); }
    void OnTestEnd(const ::testing::TestInfo&) override { CheckAll(test_, "this test"); }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        CheckAll(suite_, std::string("test suite ") + suite.name());
    }

    Snapshots suite_, test_;
};

}  // namespace

void AddStateWatch(std::string name, std::function<StateSnapshot()> take) {
    Watches().push_back({std::move(name), std::move(take)});
}

// Call it once, after InitGoogleTest: each call would insert the process watches again and append
// another listener. GoogleTest takes ownership of the listener and deletes it.
void InstallStateGuard() {
    WatchProcessState();
    // Appended after the result printer, so its checks count for the test
    // before the printer reports it (GoogleTest calls the end events in
    // reverse order).
    ::testing::UnitTest::GetInstance()->listeners().Append(new StateGuard);
}

}  // namespace orbtest
