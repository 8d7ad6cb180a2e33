// fake-browser: a stand-in web browser for the tests.
//
//   fake-browser [--new-window] [ADDRESS...]
//
// Opens one top-level window per address (one window titled "Fake Browser"
// when none is given). A window's title is the <title> of the page for a file
// path or a file:// address, else the address itself, followed by
// " - Fake Browser". Every window has the class "FakeBrowser" (WM_CLASS
// "fake-browser", "FakeBrowser") and the process's _NET_WM_PID. The program
// ends when its last window is closed through WM_DELETE_WINDOW.
//
// When $TARVELO_FAKE_BROWSER_LOG names a file, each start appends one line to
// it: the arguments received, separated by tabs, so a test can tell one
// argument holding spaces from several arguments. Each invocation opens new
// windows of its own, so --new-window is accepted and recorded, and otherwise
// changes nothing.

#include <fcntl.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr char kClass[] = "fake-browser\0FakeBrowser";  // instance, class: two NUL-ended strings

void logArguments(int argc, char** argv) {
    const char* log = std::getenv("TARVELO_FAKE_BROWSER_LOG");
    if (!log || !*log)
        return;
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += '\t';
        line += argv[i];
    }
    line += '\n';
    // One write with O_APPEND keeps concurrent starts' lines whole.
    const int fd = ::open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string percentDecoded(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string localPath(const std::string& address) {
    if (address.rfind("file://", 0) == 0)
        return percentDecoded(address.substr(7));
    if (!address.empty() && address[0] == '/')
        return address;
    return {};
}

std::string pageTitle(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::string lower = page;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto open = lower.find("<title>");
    if (open == std::string::npos)
        return {};
    const auto start = open + 7;
    const auto close = lower.find("</title>", start);
    if (close == std::string::npos)
        return {};
    return page.substr(start, close - start);
}

std::string windowTitle(const std::string& address) {
    std::string title;
    if (const auto path = localPath(address); !path.empty())
        title = pageTitle(path);
    if (title.empty())
        title = address;
    return title + " - Fake Browser";
}

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    logArguments(argc, argv);

    std::vector<std::string> addresses;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("-", 0) == 0)
            continue;  // options: --new-window and the like
        addresses.push_back(a);
    }

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;

    const xcb_atom_t wmProtocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t wmDelete = atom(c, "WM_DELETE_WINDOW");
    const xcb_atom_t netWmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t netWmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const uint32_t pid = static_cast<uint32_t>(::getpid());

    std::vector<std::string> titles;
    for (const auto& a : addresses)
        titles.push_back(windowTitle(a));
    if (titles.empty())
        titles.push_back("Fake Browser");

    std::set<xcb_window_t> open;
    int16_t offset = 0;
    for (const auto& title : titles) {
        const xcb_window_t w = xcb_generate_id(c);
        const uint32_t values[] = {screen->white_pixel,
                                   XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_EXPOSURE};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, offset, offset, 400, 300, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        offset = static_cast<int16_t>(offset + 30);
        const auto len = static_cast<uint32_t>(title.size());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, len,
                            title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmName, utf8, 8, len, title.data());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            sizeof kClass, kClass);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, netWmPid, XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmProtocols, XCB_ATOM_ATOM, 32, 1,
                            &wmDelete);
        xcb_map_window(c, w);
        open.insert(w);
    }
    xcb_flush(c);

    while (!open.empty()) {
        xcb_generic_event_t* e = xcb_wait_for_event(c);
        if (!e)
            break;  // the display went away
        if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if (m->type == wmProtocols && m->data.data32[0] == wmDelete && open.erase(m->window)) {
                xcb_destroy_window(c, m->window);
                xcb_flush(c);
            }
        }
        std::free(e);
    }
    xcb_disconnect(c);
    return 0;
}
