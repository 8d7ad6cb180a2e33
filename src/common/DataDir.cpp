/*
 * Works out where Tarvelo's files are from environment variables and from the running program's
 * location. It resolves the user's data directory and the supplied read-only files, looks up "Tra"
 * files with the user's copy first, and builds per-display session files under the runtime
 * directory. Only ensureDataDirectory creates anything.
 */
#include "common/DataDir.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace tarvelo {
namespace {

std::string env(const char* name) {
    // An unset variable and an empty one both give an empty string, and every caller treats empty
    // as unset.
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

}  // namespace

fs::path defaultDataDirectory() {
    if (auto home = env("TARVELO_HOME"); !home.empty())
        return home;
    if (auto xdg = env("XDG_DATA_HOME"); !xdg.empty())
        return fs::path(xdg) / "tarvelo";
    return fs::path(env("HOME")) / ".local" / "share" / "tarvelo";
}

std::string ensureDataDirectory(const fs::path& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        return "The data directory " + dir.string() + " is not a folder.";
    // Creating the "Tra" folder also creates the data directory itself; ec is overwritten here, so
    // an error from the checks above does not show.
    fs::create_directories(dir / "Tra", ec);
    if (ec)
        return "Cannot create the data directory " + dir.string() + ": " + ec.message();
    return {};
}

fs::path suppliedDirectory() {
    if (auto share = env("TARVELO_SHARE_DIR"); !share.empty())
        return share;
    std::error_code ec;
    // An installed program finds its files beside it, wherever its prefix was
    // installed or moved to; a program of the build tree has none there.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const fs::path beside = (exe.parent_path() / TARVELO_SHARE_DIR_FROM_BIN).lexically_normal();
        if (fs::is_directory(beside, ec))
            return beside;
    }
    const fs::path build = TARVELO_BUILD_SHARE_DIR;
    if (fs::is_directory(build, ec))
        return build;
    return TARVELO_INSTALL_SHARE_DIR;
}

fs::path findTraFile(const fs::path& dataDir, const std::string& name) {
    std::error_code ec;
    const fs::path own = dataDir / "Tra" / name;
    if (fs::exists(own, ec))
        return own;
    const fs::path supplied = suppliedDirectory() / "Tra" / name;
    if (fs::exists(supplied, ec))
        return supplied;
    // The data directory's path is returned when neither copy exists, so a caller that writes the
    // file creates it there.
    return own;
}

std::filesystem::path sessionFile(std::string_view name, std::string_view display) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return {};
    // host:number.screen: the screen is left out, the windows are the server's.
    const std::size_t colon = display.rfind(':');
    if (colon != std::string_view::npos) {
        const std::size_t dot = display.find('.', colon);
        if (dot != std::string_view::npos)
            display = display.substr(0, dot);
    }
    std::string key;
    for (char c : display) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
                           (c >= 'a' && c <= 'z') || c == '.' || c == '-';
        key += plain ? c : '_';
    }
    // Any character but letters, digits, '.' and '-' became '_'. Leading ones are dropped, so ":0"
    // gives key "0" while "host:1" gives "host_1".
    while (!key.empty() && key.front() == '_')
        key.erase(key.begin());
    return std::filesystem::path(runtime) / "tarvelo" / (std::string(name) + "-" + key);
}

}  // namespace tarvelo
