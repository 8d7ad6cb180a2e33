// tarvelo-test-client [--close-on-request] [--log FILE] [--window NAME CLASS TITLE]...
//
// Opens top-level windows on $DISPLAY as told on standard input, one command
// a line, and answers on standard output (or, with --log, appends to FILE)
// once the server has the request. With --window the client opens those
// windows at start and reads no input, as a program started by another one
// does; with --close-on-request it then ends when its last window is closed.
// The commands:
//   open NAME CLASS [pid=N] [owner=NAME] [latin1] [title=TEXT TO END OF LINE]
//        -> "opened NAME XID"; latin1 sets only WM_NAME, in Latin-1
//   many N CLASS PREFIX  -> N windows titled PREFIX1..PREFIXN, then "opened-many"
//   withdraw NAME | map NAME | destroy NAME  -> "ok"
//   quit
// Each close request (WM_DELETE_WINDOW) is reported as "delete NAME"; with
// --close-on-request the window is then destroyed and "closed NAME" follows.
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Shared by every function below. main connects before any of them runs.
xcb_connection_t* conn = nullptr;
// The root of the screen that the display name chose, found in main by stepping the roots
// iterator. New windows are its children, and withdraw sends its notice to it.
xcb_screen_t* screen = nullptr;
// Set by --close-on-request. It makes handleEvents destroy a window asked to close and, together
// with --window, lets main end once no windows remain.
bool closeOnRequest = false;
// Standard output, or the --log file opened for appending. It is never closed; each reply is
// flushed instead.
std::FILE* out = stdout;
// Name to window id for every window opened. Reusing a name overwrites the entry, so the earlier
// window is then reported by its number.
std::map<std::string, xcb_window_t> windows;

// Interns name, creating the atom if absent because only_if_exists is 0, and blocks for the reply.
// It gives XCB_ATOM_NONE when the request fails.
xcb_atom_t atom(const char* name) {
    auto* r =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 0, std::strlen(name), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(r);
    return a;
}

// Filled once in main right after connecting. open stores these ids and handleEvents compares
// against them.
xcb_atom_t WM_PROTOCOLS, WM_DELETE_WINDOW, UTF8_STRING, NET_WM_NAME, NET_WM_PID;

// Flushing every line lets a driver reading a pipe or the log see each answer at once, not when a
// buffer fills.
void reply(const std::string& line) {
    std::fprintf(out, "%s\n", line.c_str());
    std::fflush(out);
}

// Waits until the server has handled everything sent so far.
void sync() {
    // GetInputFocus is a round trip. Its reply cannot come before the server has processed every
    // earlier request, so once it returns those windows and properties exist.
    std::free(xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr));
}

// Folds each two-byte UTF-8 sequence, with lead byte 110xxxxx, into one byte: C3 A9 becomes 0xE9.
// Every other byte, including those of longer sequences and a lead byte at the very end, is copied
// as it is.
std::string toLatin1(const std::string& utf8) {
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto ch = static_cast<unsigned char>(utf8[i]);
        if ((ch & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
            out += static_cast<char>(((ch & 0x1F) << 6) | (utf8[++i] & 0x3F));
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

// An 8-bit property replacing any old value. The length is the byte count, so embedded NULs such
// as those in WM_CLASS are kept.
void setText(xcb_window_t w, xcb_atom_t property, xcb_atom_t type, const std::string& text) {
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, property, type, 8, text.size(),
                        text.data());
}

// Creates a 300x200 window, sets its properties, maps it and records it under name. Nothing is
// flushed here, so callers sync before replying.
xcb_window_t open(const std::string& name, const std::string& cls, const std::string& title,
                  std::uint32_t pid, xcb_window_t owner, bool latin1) {
    xcb_window_t w = xcb_generate_id(conn);
    const std::uint32_t values[] = {
        screen->white_pixel, XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(conn, XCB_COPY_FROM_PARENT, w, screen->root, 10, 10, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
    // Instance, then class, each ending in NUL: name a with class B gives the four bytes a, NUL,
    // B, NUL.
    setText(w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, name + '\0' + cls + '\0');
    // With latin1 only WM_NAME is set, so a reader has no _NET_WM_NAME to prefer. Otherwise the
    // same UTF-8 bytes go into both properties.
    if (latin1) {
        setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, toLatin1(title));
    } else {
        setText(w, NET_WM_NAME, UTF8_STRING, title);
        setText(w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    }
    // Listing WM_DELETE_WINDOW makes a window manager send a close message instead of killing the
    // client. handleEvents reports that message.
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, WM_PROTOCOLS, XCB_ATOM_ATOM, 32, 1,
                        &WM_DELETE_WINDOW);
    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, NET_WM_PID, XCB_ATOM_CARDINAL, 32, 1, &pid);
    // An owner of 0, from no owner= option or from a name never opened, leaves WM_TRANSIENT_FOR
    // unset.
    if (owner) {
        xcb_change_property(conn, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_TRANSIENT_FOR,
                            XCB_ATOM_WINDOW, 32, 1, &owner);
    }
    xcb_map_window(conn, w);
    windows[name] = w;
    return w;
}

// Besides unmapping, sends the synthetic UnmapNotify to the root that ICCCM asks of a client
// withdrawing a window, so the window manager learns of it even if the window was not mapped.
void withdraw(xcb_window_t w) {
    xcb_unmap_window(conn, w);
    xcb_unmap_notify_event_t ev{};
    ev.response_type = XCB_UNMAP_NOTIFY;
    ev.event = screen->root;
    ev.window = w;
    // xcb_send_event reads a full 32-byte event, so the struct is copied into a zeroed buffer of
    // that size.
    char buf[32] = {};
    std::memcpy(buf, &ev, sizeof ev);
    xcb_send_event(conn, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY, buf);
}

// Linear search by id. A window missing from the map is reported by its decimal id.
std::string nameOf(xcb_window_t w) {
    for (const auto& [name, id] : windows) {
        if (id == w) {
            return name;
        }
    }
    return std::to_string(w);
}

// Everything after the first title= is the title, spaces included, and only the part before it is
// split into words. An empty line has no verb and gets no reply.
void command(const std::string& line) {
    std::string head = line, title;
    if (auto t = line.find("title="); t != std::string::npos) {
        head = line.substr(0, t);
        title = line.substr(t + 6);
    }
    std::istringstream in(head);
    std::string verb, name;
    in >> verb >> name;
    if (verb == "open") {
        std::string cls, option;
        in >> cls;
        std::uint32_t pid = static_cast<std::uint32_t>(getpid());
        xcb_window_t owner = 0;
        bool latin1 = false;
        while (in >> option) {
            if (option.rfind("pid=", 0) == 0) {
                pid = static_cast<std::uint32_t>(std::stoul(option.substr(4)));
            } else if (option.rfind("owner=", 0) == 0) {
                owner = windows[option.substr(6)];
            } else if (option == "latin1") {
                latin1 = true;
            }
        }
        xcb_window_t w = open(name, cls, title, pid, owner, latin1);
        // Replying only after sync means "opened" tells the driver the window already exists on
        // the server.
        sync();
        reply("opened " + name + " " + std::to_string(w));
    } else if (verb == "many") {
        std::string cls, prefix;
        in >> cls >> prefix;
        // For many, the word in the name position is the count.
        const int count = std::stoi(name);
        for (int i = 1; i <= count; ++i) {
            // Each window is also named by its title, so later commands can address PREFIX1 to
            // PREFIXN. Only one reply follows the whole batch.
            open(prefix + std::to_string(i), cls, prefix + std::to_string(i),
                 static_cast<std::uint32_t>(getpid()), 0, false);
        }
        sync();
        reply("opened-many");
    } else if (verb == "withdraw" || verb == "map" || verb == "destroy") {
        auto it = windows.find(name);
        if (it == windows.end()) {
            reply("error no window " + name);
            return;
        }
        if (verb == "withdraw") {
            withdraw(it->second);
        } else if (verb == "map") {
            xcb_map_window(conn, it->second);
        } else {
            xcb_destroy_window(conn, it->second);
            // Dropped from the map so that nameOf and later commands no longer find it.
            windows.erase(it);
        }
        sync();
        reply("ok");
    } else if (verb == "quit") {
        std::exit(0);
    } else if (!verb.empty()) {
        reply("error unknown command " + verb);
    }
}

// Drains only the events already queued, without blocking, so main's poll loop keeps control.
// Events other than WM_DELETE_WINDOW messages are freed unread.
void handleEvents() {
    while (xcb_generic_event_t* ev = xcb_poll_for_event(conn)) {
        if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
            auto* cm = reinterpret_cast<xcb_client_message_event_t*>(ev);
            if (cm->type == WM_PROTOCOLS && cm->data.data32[0] == WM_DELETE_WINDOW) {
                const std::string name = nameOf(cm->window);
                // Sent before any closing, so the driver learns of every request whether or not
                // the window then goes.
                reply("delete " + name);
                if (closeOnRequest) {
                    xcb_destroy_window(conn, cm->window);
                    windows.erase(name);
                    // The sync makes "closed" mean the server has destroyed the window.
                    sync();
                    reply("closed " + name);
                }
            }
        }
        std::free(ev);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> atStart;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--close-on-request") == 0) {
            closeOnRequest = true;
        } else if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            // Opened for appending, so several runs can share one log.
            out = std::fopen(argv[++i], "a");
            if (!out) {
                std::perror(argv[i]);
                return 2;
            }
        } else if (std::strcmp(argv[i], "--window") == 0 && i + 3 < argc) {
            // Each --window becomes an open line, so the whole TITLE argument ends up after title=
            // and keeps its spaces.
            atStart.push_back(std::string("open ") + argv[i + 1] + " " + argv[i + 2] +
                              " title=" + argv[i + 3]);
            i += 3;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--close-on-request] [--log FILE] [--window NAME CLASS "
                         "TITLE]...\n",
                         argv[0]);
            return 2;
        }
    }
    int screenNumber = 0;
    // screenNumber comes from the display name, for example 1 for :0.1, and picks the root below.
    conn = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(conn)) {
        std::fprintf(stderr, "tarvelo-test-client: cannot open the display\n");
        return 1;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(conn));
    for (int i = 0; i < screenNumber; ++i) {
        xcb_screen_next(&it);
    }
    screen = it.data;
    WM_PROTOCOLS = atom("WM_PROTOCOLS");
    WM_DELETE_WINDOW = atom("WM_DELETE_WINDOW");
    UTF8_STRING = atom("UTF8_STRING");
    NET_WM_NAME = atom("_NET_WM_NAME");
    NET_WM_PID = atom("_NET_WM_PID");

    for (const std::string& line : atStart) {
        command(line);
    }
    // With --window no standard input is read; only the X connection is polled.
    const bool readInput = atStart.empty();
    std::string pending;
    // Slot 0 is the X connection and slot 1 standard input. Passing a count of 1 to poll leaves
    // standard input out.
    pollfd fds[2] = {{xcb_get_file_descriptor(conn), POLLIN, 0}, {0, POLLIN, 0}};
    for (;;) {
        // Events are drained and requests flushed before every wait, because poll sees only new
        // bytes on the socket. Events xcb has already queued would otherwise wait for the next
        // arrival.
        handleEvents();
        xcb_flush(conn);
        if (!readInput && closeOnRequest && windows.empty()) {
            return 0;
        }
        // A failed poll, such as one interrupted by a signal, simply retries.
        if (::poll(fds, readInput ? 2 : 1, -1) < 0) {
            continue;
        }
        // A broken connection keeps the socket readable, so this check ends the loop instead of
        // spinning.
        if (xcb_connection_has_error(conn)) {
            return 1;
        }
        // POLLHUP is included so that a closed pipe reaches read, whose 0 ends the program.
        if (readInput && (fds[1].revents & (POLLIN | POLLHUP))) {
            char buf[4096];
            ssize_t n = ::read(0, buf, sizeof buf);
            if (n <= 0) {
                return 0;  // the driver has gone
            }
            // Input may arrive in pieces or several lines at once. Whole lines run in order, and a
            // partial last line waits in pending for its newline.
            pending.append(buf, static_cast<std::size_t>(n));
            for (auto nl = pending.find('\n'); nl != std::string::npos; nl = pending.find('\n')) {
                command(pending.substr(0, nl));
                pending.erase(0, nl + 1);
            }
        }
    }
}
