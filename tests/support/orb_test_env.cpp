#include "orb_test_env.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <clocale>
#include <ctime>

namespace orbtest {
namespace {
std::string g_home;

void SetIfUnset(const char* name, const char* value) {
    if (std::getenv(name) == nullptr || std::getenv(name)[0] == '\0') setenv(name, value, 1);
}
}  // namespace

void IsolateEnvironment() {
    char pattern[] = "/tmp/orbtest-home-XXXXXX";
    if (char* dir = mkdtemp(pattern)) g_home = dir;
    setenv("HOME", g_home.c_str(), 1);
    const std::string config = g_home + "/.config";
    const std::string cache = g_home + "/.cache";
    const std::string data = g_home + "/.local/share";
    std::filesystem::create_directories(config);
    std::filesystem::create_directories(cache);
    std::filesystem::create_directories(data);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CACHE_HOME", cache.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Tests that need another zone or locale set it themselves.
    setenv("TZ", "UTC", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    unsetenv("LANGUAGE");
    SetIfUnset("QT_QPA_PLATFORM", "offscreen");
    tzset();
    std::setlocale(LC_ALL, "");
}

const std::string& IsolatedHome() { return g_home; }

namespace {
// A new folder holding the XDG folders, or "" when none could be made.
std::string MakeHome() {
    char pattern[] = "/tmp/orbtest-home-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return {};
    for (const char* sub : {"/.config", "/.cache", "/.local/share"})
        std::filesystem::create_directories(std::string(dir) + sub);
    return dir;
}
}  // namespace

ScopedHome::ScopedHome()
    : path_(MakeHome()),
      home_("HOME", path_.c_str()),
      config_("XDG_CONFIG_HOME", (path_ + "/.config").c_str()),
      data_("XDG_DATA_HOME", (path_ + "/.local/share").c_str()),
      cache_("XDG_CACHE_HOME", (path_ + "/.cache").c_str()) {}

ScopedHome::~ScopedHome() {
    std::error_code ec;
    if (path_.rfind("/tmp/orbtest-home-", 0) == 0) std::filesystem::remove_all(path_, ec);
}

void RemoveIsolatedHome() {
    if (g_home.rfind("/tmp/orbtest-home-", 0) == 0) {
        std::error_code ec;
        std::filesystem::remove_all(g_home, ec);
    }
}

std::string RuntimeDir() {
    const char* d = std::getenv("ORB_RUNTIME_DIR");
    return d && *d ? d : ORB_DEFAULT_RUNTIME_DIR;
}

std::string SourceDir() {
    const char* d = std::getenv("ORB_SOURCE_DIR");
    return d && *d ? d : ORB_DEFAULT_SOURCE_DIR;
}

}  // namespace orbtest

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer runtime of GCC up to 13 takes some dynamic TLS
// blocks of a newer glibc for an old glibc's and hands the leak checker a
// range that is no memory, which crashes it at exit ("Tracer caught signal
// 11") after a test has passed, depending only on where a block happens to
// land. Its __tls_get_addr interceptor is left off in the tests.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }
#endif
