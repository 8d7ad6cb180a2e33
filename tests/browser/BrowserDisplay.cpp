#include "browser/BrowserDisplay.h"

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace tarvelo::test {

namespace {

std::string env(const char* name) {
    const char* v = std::getenv(name);
    if (!v || !*v)
        throw std::runtime_error(std::string(name) + " is not set: run under with-test-display");
    return v;
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> r(
        xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
        &std::free);
    return r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::vector<std::uint32_t> property32(xcb_connection_t* c, std::uint32_t w, const char* name) {
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> r(
        xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, atom(c, name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr),
        &std::free);
    if (!r || r->format != 32)
        return {};
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(r.get()));
    return {v, v + xcb_get_property_value_length(r.get()) / 4};
}

}  // namespace

void makeDefaultBrowser(const std::string& desktopFile) {
    const std::filesystem::path config = env("XDG_CONFIG_HOME");
    std::filesystem::create_directories(config);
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
    return v.empty() ? -1 : static_cast<int>(v[0]);
}

CommandResult run(const std::string& commandLine) {
    CommandResult out;
    FILE* p = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.output.append(buf, n);
    const int status = ::pclose(p);
    out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

std::string quoted(const std::string& s) {
    std::string out = "'";
    for (const char ch : s) {
        if (ch == '\'')
            out += "'\\''";
        else
            out += ch;
    }
    return out + "'";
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
        if (dot == std::string::npos || klass.compare(dot + 1, cls.size(), cls) != 0)
            continue;
        ids.insert(static_cast<std::uint32_t>(std::stoul(id, nullptr, 16)));
    }
    return ids;
}

platform::WindowId windowTitled(platform::WindowSystem& ws, const std::string& cls,
                                const std::string& prefix) {
    for (const auto& r : browser::ListarVentanasNavegador(ws, cls))
        if (r.titulo.starts_with(prefix))
            return r.ventana;
    return 0;
}

}  // namespace tarvelo::test
