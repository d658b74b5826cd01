// The platform layer's process-wide state for the state guard
// (orb_state_guard.h): linked into every test program that links it. Its
// windows are watched as the application's top-level widgets
// (orb_qt_test_main.cpp).
#include "Controls.h"
#include "Database.h"
#include "Services.h"
#include "SettingsStore.h"
#include "SkinForm.h"
#include "orb_state_guard.h"

#include <QGuiApplication>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// What each service is: the type of the function behind it. A test's fake
// is a lambda of the test's own, of a type no other code has.
struct ServiceKinds {
    // Each entry pairs a service's name with the type of its target. A type_info object lives
    // until the program ends, so the pointer stays good after the function it came from is gone.
    std::vector<std::pair<const char*, const std::type_info*>> Kinds;
    bool operator==(const ServiceKinds& o) const {
        if (Kinds.size() != o.Kinds.size()) return false;
        // The type_info objects are compared, not their addresses, because one type may have
        // several such objects across shared libraries.
        for (std::size_t i = 0; i < Kinds.size(); ++i)
            if (*Kinds[i].second != *o.Kinds[i].second) return false;
        return true;
    }
};

ServiceKinds KindsOf(const PlatformServices& s) {
    ServiceKinds k;
    // An empty std::function reports the type void, so clearing a service counts as a change. Two
    // closures of the same lambda expression count as equal, whatever they captured.
    auto add = [&](const char* name, const auto& f) { k.Kinds.emplace_back(name, &f.target_type()); };
    add("MessageBox", s.MessageBox);
    add("PrintDialog", s.PrintDialog);
    add("ColourDialog", s.ColourDialog);
    add("SaveDialog", s.SaveDialog);
    add("OpenDialog", s.OpenDialog);
    add("FontDialog", s.FontDialog);
    add("OpenUrl", s.OpenUrl);
    add("LaunchUrl", s.LaunchUrl);
    add("Now", s.Now);
    add("TimeZone", s.TimeZone);
    add("Locale", s.Locale);
    add("Randomize", s.Randomize);
    add("Random", s.Random);
    add("ScreenSize", s.ScreenSize);
    add("ScreenPixelsPerInch", s.ScreenPixelsPerInch);
    return k;
}

// A test that replaces MessageBox and OpenUrl gets "MessageBox, OpenUrl replaced"; the names come
// out in the order KindsOf adds them.
std::string ShowChangedServices(const ServiceKinds& was, const ServiceKinds& is) {
    std::string out;
    for (std::size_t i = 0; i < was.Kinds.size() && i < is.Kinds.size(); ++i)
        if (*was.Kinds[i].second != *is.Kinds[i].second) out += (out.empty() ? "" : ", ") + std::string(was.Kinds[i].first);
    return out + " replaced";
}

// The current hook is read through the setter, which returns the hook it displaces: an empty one
// goes in, then the old one goes back. For that moment no hook is installed.
DatabaseWaitHook CurrentWaitHook() {
    DatabaseWaitHook hook = SetDatabaseWaitHook({});
    SetDatabaseWaitHook(hook);
    return hook;
}

const bool kWatched = [] {
    orbtest::AddStateWatch("the services (Services())", [] {
        // One shared copy serves both functions of the snapshot: the check compares kinds and
        // returns an empty text when they match, while the restore assigns the whole record.
        auto saved = std::make_shared<const PlatformServices>(Services());
        return orbtest::StateSnapshot{[saved] {
                                          const ServiceKinds was = KindsOf(*saved), is = KindsOf(Services());
                                          return was == is ? std::string() : ShowChangedServices(was, is);
                                      },
                                      [saved] { Services() = *saved; }};
    });
    orbtest::AddStateWatch("the database wait hook", [] {
        auto saved = std::make_shared<const DatabaseWaitHook>(CurrentWaitHook());
        return orbtest::StateSnapshot{[saved] {
                                          return CurrentWaitHook().target_type() == saved->target_type()
                                                     ? std::string()
                                                     : std::string("replaced");
                                      },
                                      [saved] { SetDatabaseWaitHook(*saved); }};
    });
    orbtest::WatchValue<QString>(
        "the settings file (ProgramSettings())", [] { return ProgramSettings().FilePath(); },
        [](const QString& path) { ProgramSettings().SetFilePath(path); },
        [](const QString& path) { return path.toStdString(); });
    orbtest::AddStateWatch("the main form (SetMainForm)", [] {
        // The quit flag travels with the form and is put back with it, though the check below
        // looks at the form alone.
        auto saved = std::make_shared<const std::pair<TSkinForm*, bool>>(MainForm(),
                                                                         QGuiApplication::quitOnLastWindowClosed());
        return orbtest::StateSnapshot{[saved] {
                                          TSkinForm* now = MainForm();
                                          // The saved form is only compared by address; the name
                                          // is read from the form now set, which must still exist.
                                          if (now == saved->first) return std::string();
                                          return now ? "set to " + now->Name().toStdString() : std::string("cleared");
                                      },
                                      [saved] {
                                          // The flag follows the form so that the saved value
                                          // stands whatever SetMainForm does to it.
                                          SetMainForm(saved->first);
                                          QGuiApplication::setQuitOnLastWindowClosed(saved->second);
                                      }};
    });
    orbtest::WatchValue<int>(
        "the screen cursor (SetScreenCursor)", [] { return ScreenCursor(); },
        [](const int& c) { SetScreenCursor(c); });
    // A negative pause goes back through ResetHintPause: -1 calls the reset, 500 calls
    // SetHintPause(500), and 0 counts as a real pause.
    orbtest::WatchValue<int>(
        "the hint pause (SetHintPause)", [] { return HintPause(); },
        [](const int& ms) { ms < 0 ? ResetHintPause() : SetHintPause(ms); });
    return true;
}();

}  // namespace
