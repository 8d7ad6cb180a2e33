/*
 * Prepares the desktop the browser tests run in and reads back what the window manager made of
 * their windows. Setup writes a browser profile under $HOME and a mimeapps.list under
 * $XDG_CONFIG_HOME, and sets environment that only browsers started afterwards inherit, so it must
 * come before that start. Window state is read straight from the X server through xcb: the private
 * atom and property32 helpers fetch a property as 32-bit items, and netWmState and wmState build
 * on them. endFirefox merges the caller's pids with those of the listed browser windows, closes
 * the windows first and kills only what lingers.
 */
#include "browser/BrowserDisplay.h"

#include <signal.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/x11/X11Connection.h"
#include "platform/x11/X11WindowSystem.h"
#include "support/ChildProcess.h"

namespace tarvelo::test {

namespace {

// Unset and empty count alike as a missing test environment, so no path is ever built from a blank
// HOME or config directory.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string(name) + " is not set: run under with-test-display");
    return v;
}

// Interns with only_if_exists off, so a name the server does not know yet is created rather than
// refused; a failed round trip gives XCB_ATOM_NONE.
xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Reads at most 64 units of any type from offset 0; no reply, an absent property (format 0) or an
// 8- or 16-bit one all give an empty vector.
std::vector<std::uint32_t> property32(xcb_connection_t* c, std::uint32_t w, const char* name) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr),
        &std::free);
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    // The value length is in bytes here, so dividing by 4 gives the item count: two atoms are 8
    // bytes, 2 items.
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

// Each entry is the argument list of one user_pref call, already in pref-file syntax, so string
// values keep their inner quotes.
constexpr const char* kPrefs[] = {
    // no first-run, welcome or what's-new pages, no default-browser question
    R"("browser.shell.checkDefaultBrowser", false)",
    R"("browser.startup.homepage_override.mstone", "ignore")",
    R"("startup.homepage_welcome_url", "")",
    R"("startup.homepage_welcome_url.additional", "")",
    R"("browser.aboutwelcome.enabled", false)",
    R"("trailhead.firstrun.didSeeAboutWelcome", true)",
    R"("browser.startup.page", 0)",
    R"("browser.startup.homepage", "about:blank")",
    R"("browser.newtabpage.enabled", false)",
    R"("browser.tabs.warnOnClose", false)",
    R"("browser.warnOnQuit", false)",
    R"("browser.sessionstore.resume_from_crash", false)",
    R"("browser.uitour.enabled", false)",
    R"("browser.messaging-system.whatsNewPanel.enabled", false)",
    R"("datareporting.policy.firstRunURL", "")",
    // no telemetry, no updates, nothing fetched
    R"("datareporting.policy.dataSubmissionEnabled", false)",
    R"("datareporting.healthreport.uploadEnabled", false)",
    R"("toolkit.telemetry.enabled", false)",
    R"("toolkit.telemetry.unified", false)",
    R"("toolkit.telemetry.reportingpolicy.firstRun", false)",
    R"("app.update.auto", false)",
    R"("app.update.enabled", false)",
    R"("app.normandy.enabled", false)",
    R"("app.shield.optoutstudies.enabled", false)",
    R"("extensions.update.enabled", false)",
    R"("extensions.getAddons.cache.enabled", false)",
    R"("browser.search.update", false)",
    R"("browser.safebrowsing.malware.enabled", false)",
    R"("browser.safebrowsing.phishing.enabled", false)",
    R"("browser.safebrowsing.downloads.enabled", false)",
    R"("network.captive-portal-service.enabled", false)",
    R"("network.connectivity-service.enabled", false)",
    R"("network.dns.disablePrefetch", true)",
    R"("network.prefetch-next", false)",
    R"("media.gmp-manager.url", "")",
};

}  // namespace

void prepareFirefoxProfile() {
    // MOZ_LEGACY_PROFILES makes firefox take the default of profiles.ini
    // instead of making a profile of its own for the installation.
    const std::filesystem::path firefox =
        std::filesystem::path(env("HOME")) / ".mozilla" / "firefox";
    // ofstream creates no folders and fails silently, so the profile directory must exist before
    // user.js is opened in it.
    std::filesystem::create_directories(firefox / "tarvelo.test");
    // Path is taken relative to this directory through IsRelative=1, and StartWithLastProfile with
    // Default=1 lets the browser pick this profile without asking.
    std::ofstream(firefox / "profiles.ini")
        << "[General]\nStartWithLastProfile=1\nVersion=2\n\n"
        << "[Profile0]\nName=tarvelo-test\nIsRelative=1\nPath=tarvelo.test\nDefault=1\n";
    // Overwritten on each call, so repeated calls leave one line per pref.
    std::ofstream prefs(firefox / "tarvelo.test" / "user.js");
    for (const char* p : kPrefs)
        prefs << "user_pref(" << p << ");\n";
    ::setenv("MOZ_LEGACY_PROFILES", "1", 1);
}

bool processGone(pid_t pid) {
    // Signal 0 only probes: ESRCH means gone, while EPERM (alive but not ours) or an unreaped
    // zombie child still counts as present.
    return ::kill(pid, 0) != 0 && errno == ESRCH;
}

void endFirefox(const std::set<pid_t>& started) {
    using namespace std::chrono_literals;
    platform::X11Connection connection;
    platform::X11WindowSystem windows(connection.get(), connection.screen());
    // Windows can belong to browser processes the caller did not start; the set merges them with
    // its pids without duplicates.
    std::set<pid_t> pids = started;
    for (const auto& r : browser::ListarVentanasNavegador(windows, "firefox-esr")) {
        pids.insert(static_cast<pid_t>(r.pid));
        windows.close(r.ventana);
    }
    for (const pid_t pid : pids) {
        // A pid of 0 or below would make kill signal a process group, hence the guard; each
        // process gets up to 30 s in turn, so lingering ones add up.
        if (pid > 0 && !waitUntil([&] { return processGone(pid); }, 30s))
            ::kill(pid, SIGKILL);
    }
}

void makeDefaultBrowser(const std::string& desktopFile) {
    const std::filesystem::path config = env("XDG_CONFIG_HOME");
    std::filesystem::create_directories(config);
    // Replaces any existing file, making the one desktop id the handler for text/html, http and
    // https.
    std::ofstream(config / "mimeapps.list") << "[Default Applications]\n"
                                            << "text/html=" << desktopFile << "\n"
                                            << "x-scheme-handler/http=" << desktopFile << "\n"
                                            << "x-scheme-handler/https=" << desktopFile << "\n";
}

std::set<std::string> netWmState(xcb_connection_t* c, std::uint32_t window) {
    std::set<std::string> names;
    for (const auto a : property32(c, window, "_NET_WM_STATE")) {
        std::unique_ptr<xcb_get_atom_name_reply_t, decltype(&std::free)> r(
            xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr), &std::free);
        if (r)
            names.emplace(xcb_get_atom_name_name(r.get()), xcb_get_atom_name_name_length(r.get()));
    }
    return names;
}

int wmState(xcb_connection_t* c, std::uint32_t window) {
    const auto v = property32(c, window, "WM_STATE");
    // The first item is the ICCCM state, e.g. 3 for an iconic window.
    return v.empty() ? -1 : static_cast<int>(v[0]);
}

std::set<std::uint32_t> wmctrlWindows(const std::string& cls) {
    std::set<std::uint32_t> ids;
    std::istringstream lines(run("wmctrl -lx").output);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string id, desktop, klass;
        fields >> id >> desktop >> klass;
        const auto dot = klass.find('.');
        // cls is matched as a prefix of the part after the first dot, so a longer class beginning
        // with it also counts; a field with no dot is skipped.
        if (dot == std::string::npos || klass.compare(dot + 1, cls.size(), cls) != 0)
            continue;
        // wmctrl prints the id as hex with a 0x prefix, which base 16 accepts.
        ids.insert(static_cast<std::uint32_t>(std::stoul(id, nullptr, 16)));
    }
    return ids;
}

platform::WindowId windowTitled(platform::WindowSystem& ws, const std::string& cls,
                                const std::string& prefix) {
    // When several titles share the prefix, the first in the layer's listing order wins.
    for (const auto& r : browser::ListarVentanasNavegador(ws, cls))
        if (r.titulo.starts_with(prefix))
            return r.ventana;
    return 0;
}

}  // namespace tarvelo::test
