/*
 * Makes one private folder per test program, on the first call of PrivateRoot, and points the home
 * and XDG variables into it. PrepareEnvironment must run before code that reads those variables.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>

namespace TestSupport {

namespace {

std::string MakePrivateRoot() {
    std::string pattern = (std::filesystem::temp_directory_path() / "plovane-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    return made != nullptr ? std::string(made) : std::string("/tmp");
}

void RemovePrivateRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(PrivateRoot(), ignored);
}

} // namespace

const std::string& PrivateRoot() {
    static const std::string root = MakePrivateRoot();
    return root;
}

void PrepareEnvironment() {
    const std::string& root = PrivateRoot();
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/runtime").c_str(), 1);
    std::filesystem::create_directories(root + "/runtime");
    std::filesystem::permissions(root + "/runtime", std::filesystem::perms::owner_all);
    setenv("HOME", (root + "/home").c_str(), 1);
    std::filesystem::create_directories(root + "/home");
    // A platform already chosen by the caller stays.
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The root string was built above, before this registration, so at exit the handler runs
    // before that string is destroyed.
    std::atexit(RemovePrivateRoot);
}

} // namespace TestSupport
