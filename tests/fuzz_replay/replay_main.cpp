// Replays one fuzz target's inputs as ordinary tests: every file of its seeds
// and of its reproducers, and the empty input, each one test. The bytes go to
// the target's entry point as the fuzzer hands them over, in a buffer of
// exactly their size, so the sanitizers see any read past the end.
#include "orb_state_guard.h"
#include "orb_test_env.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
// Defined only by the targets that set something up once per run.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace {

namespace fs = std::filesystem;

class ReplayInput : public ::testing::Test {
public:
    explicit ReplayInput(fs::path file) : file_(std::move(file)) {}

    void TestBody() override {
        std::vector<char> bytes;
        if (!file_.empty()) {
            std::ifstream in(file_, std::ios::binary);
            ASSERT_TRUE(in) << "cannot read " << file_;
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const auto data = std::make_unique<std::uint8_t[]>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), data.get());
        EXPECT_EQ(LLVMFuzzerTestOneInput(data.get(), bytes.size()), 0) << file_;
    }

private:
    fs::path file_;
};

// "settings_load" -> "SettingsLoad"; a file name -> a test name gtest's
// filters can spell.
std::string CamelCase(const std::string& snake) {
    std::string out;
    bool upper = true;
    for (const char c : snake) {
        if (c == '_') {
            upper = true;
            continue;
        }
        out += upper ? char(std::toupper(static_cast<unsigned char>(c))) : c;
        upper = false;
    }
    return out;
}

std::string TestName(const std::string& file) {
    std::string out = file;
    for (char& c : out)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return out;
}

void Register(const std::string& suite, const std::string& name, const fs::path& file) {
    ::testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [file]() -> ::testing::Test* { return new ReplayInput(file); });
}

// Registers a test per regular file of `folder` (in name order); gives how
// many. The folder's README says where each input came from.
int RegisterFolder(const std::string& suite, const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return 0;
    std::vector<fs::path> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec))
        if (e.is_regular_file() && e.path().filename() != "README.md") files.push_back(e.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) Register(suite, TestName(f.filename().string()), f);
    return int(files.size());
}

}  // namespace

int main(int argc, char** argv) {
    orbtest::IsolateEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
    orbtest::InstallStateGuard();
    const std::string target = ORB_FUZZ_TARGET;
    const fs::path fuzz = fs::path(orbtest::SourceDir()) / "fuzz";
    const std::string suite = CamelCase(target);
    Register(suite + "Input", "Empty", fs::path());
    const int seeds = RegisterFolder(suite + "Seeds", fuzz / "seeds" / target);
    RegisterFolder(suite + "Reproducers", fuzz / "reproducers" / target);
    // A target without seeds would replay next to nothing: that is a fault
    // of the tree, not a pass.
    if (seeds == 0) {
        const fs::path folder = fuzz / "seeds" / target;
        ::testing::RegisterTest((suite + "Seeds").c_str(), "Present", nullptr, nullptr, __FILE__, __LINE__,
                                [folder]() -> ::testing::Test* {
                                    struct Missing : ::testing::Test {
                                        explicit Missing(fs::path f) : folder(std::move(f)) {}
                                        void TestBody() override { FAIL() << "no seed inputs in " << folder; }
                                        fs::path folder;
                                    };
                                    return new Missing(folder);
                                });
    }
    const int rc = RUN_ALL_TESTS();
    orbtest::RemoveIsolatedHome();
    return rc;
}
