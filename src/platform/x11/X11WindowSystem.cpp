/*
 * Lists and manages the top-level windows of an X11 desktop through xcb, the ICCCM and EWMH
 * properties and, when the server offers it, the X-Resource extension for client pids. A listing
 * sends all of its requests before it takes any reply: candidates() reads the manager's stacking
 * list and adds the former clients still known, fetch() collects their properties in one batch,
 * and info() turns each result into a WindowInfo. Hiding withdraws a window and saves its desktop,
 * state and owner in the registry; saveSession() writes the registry to the session file,
 * loadSession() reads it back, and show() restores a window from it. A second connection of its
 * own reports window creation and destruction, so that a reused id is forgotten, and it supplies
 * fresh server timestamps. The reveal key is grabbed on the root and seen through handleEvent().
 */
#include "platform/x11/X11WindowSystem.h"

#include <xcb/res.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "common/SafeFile.h"
#include "common/Text.h"
#include "platform/ProcessTree.h"

namespace tarvelo::platform {
namespace {

// ICCCM WM_STATE values.
constexpr std::uint32_t kNormalState = 1;
// Iconic is also the state that WM_CHANGE_STATE asks for, in sendSystemCommand() and in show().
constexpr std::uint32_t kIconicState = 3;
// EWMH: requests come from a pager-like tool acting for the user.
constexpr std::uint32_t kSourcePager = 2;
// The first data word of a _NET_WM_STATE client message: whether the named atoms are removed or
// added.
constexpr std::uint32_t kStateRemove = 0;
constexpr std::uint32_t kStateAdd = 1;

// Keysyms that codesOf() looks up in the loaded keymap; each may map to several keycodes.
constexpr xcb_keysym_t kKeyShiftL = 0xffe1;
constexpr xcb_keysym_t kKeyShiftR = 0xffe2;
constexpr xcb_keysym_t kKeyControlL = 0xffe3;
constexpr xcb_keysym_t kKeyControlR = 0xffe4;
constexpr xcb_keysym_t kKeyLowerX = 0x78;
constexpr xcb_keysym_t kKeyUpperX = 0x58;
// Its keycodes decide which modifier bit numLockMask holds, so the grabs can allow for Num Lock.
constexpr xcb_keysym_t kKeyNumLock = 0xff7f;

// Property lengths asked for, in 32-bit units.
constexpr std::uint32_t kTextLength = 4096;
// 1 << 16 units allows 65536 window ids from the stacking list, and kTextLength's 4096 units allow
// titles and classes of up to 16384 bytes.
constexpr std::uint32_t kListLength = 1 << 16;

// Indexes into Impl::atoms. The order must match kAtomNames entry for entry, and ATOM_COUNT stays
// last because it gives the size.
enum Atom {
    WM_STATE,
    WM_CHANGE_STATE,
    UTF8_STRING,
    NET_CLIENT_LIST_STACKING,
    NET_WM_NAME,
    NET_WM_STATE,
    NET_WM_STATE_HIDDEN,
    NET_WM_STATE_MAXIMIZED_VERT,
    NET_WM_STATE_MAXIMIZED_HORZ,
    NET_WM_STATE_ABOVE,
    NET_WM_DESKTOP,
    NET_WM_PID,
    NET_CLOSE_WINDOW,
    NET_ACTIVE_WINDOW,
    // A property of our own, changed only on timeWindow to provoke a PropertyNotify that carries
    // the server time.
    TARVELO_TIME,
    WM_PROTOCOLS,
    WM_DELETE_WINDOW,
    NET_SUPPORTING_WM_CHECK,
    ATOM_COUNT
};

// Interned together in the Impl constructor; an entry whose reply fails becomes XCB_ATOM_NONE.
constexpr std::array<const char*, ATOM_COUNT> kAtomNames = {
    "WM_STATE",
    "WM_CHANGE_STATE",
    "UTF8_STRING",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_NAME",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_DESKTOP",
    "_NET_WM_PID",
    "_NET_CLOSE_WINDOW",
    "_NET_ACTIVE_WINDOW",
    "_TARVELO_TIME",
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "_NET_SUPPORTING_WM_CHECK",
};

// xcb allocates replies, events and errors with malloc, so Reply releases them with free when it
// goes out of scope.
struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// Collects a property reply; an error (the window has gone) gives nothing.
Reply<xcb_get_property_reply_t> takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie,
                                             bool* windowGone = nullptr) {
    xcb_generic_error_t* error = nullptr;
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    // An error reply means the window has gone. xcb hands the error object to the caller, so it is
    // freed here.
    if (error) {
        if (windowGone) {
            *windowGone = true;
        }
        std::free(error);
        return nullptr;
    }
    if (!reply && windowGone) {
        *windowGone = true;  // the connection broke
    }
    // A property that is not set comes back with type None. It is treated as absent and does not
    // mark the window gone.
    if (reply && reply->type == XCB_ATOM_NONE) {
        return nullptr;
    }
    return reply;
}

// xcb_get_property_value_length gives the size in bytes, so embedded nulls, as in WM_CLASS, are
// kept.
std::string propertyBytes(const xcb_get_property_reply_t& r) {
    const auto* p = static_cast<const char*>(xcb_get_property_value(&r));
    return std::string(p, static_cast<std::size_t>(xcb_get_property_value_length(&r)));
}

// Only format-32 values are read as words, the byte length divided by 4: for example, 12 bytes
// give three atoms. A null reply or another format gives an empty list.
std::vector<std::uint32_t> propertyCardinals(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 32) {
        return {};
    }
    const auto* p = static_cast<const std::uint32_t*>(xcb_get_property_value(r));
    return std::vector<std::uint32_t>(p, p + xcb_get_property_value_length(r) / 4);
}

// Each byte is taken as a code point. Below 0x80 it is copied; otherwise it becomes two UTF-8
// bytes, so 0xE9 gives 0xC3 0xA9. The reserve covers the worst case of every byte doubling.
std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char ch : bytes) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            out += static_cast<char>(0xC0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3F));
        }
    }
    return out;
}

// Titles are UTF-8 when they are valid UTF-8; anything else is ICCCM's Latin-1.
std::string decodeTitle(std::string bytes) {
    // Trailing nulls are stripped first, so they neither reach the title nor take part in the
    // UTF-8 check.
    while (!bytes.empty() && bytes.back() == '\0') {
        bytes.pop_back();
    }
    return text::isValidUtf8(bytes) ? bytes : latin1ToUtf8(bytes);
}

// WM_CLASS holds "instance\0class\0"; the class is the second string.
std::string classOf(const std::string& wmClass) {
    // Without any null there is no class part: "xterm\0XTerm\0" gives "XTerm", while "xterm" gives
    // "".
    auto nul = wmClass.find('\0');
    if (nul == std::string::npos) {
        return {};
    }
    std::string cls = wmClass.substr(nul + 1);
    if (auto end = cls.find('\0'); end != std::string::npos) {
        cls.resize(end);
    }
    return cls;
}

}  // namespace

// All of the state behind the public class: the main connection c, which the destructor leaves
// open, the interned atoms, the hidden-window registry with its session file, the keyboard grab
// and the second connection.
struct X11WindowSystem::Impl {
    xcb_connection_t* c;
    xcb_window_t root = XCB_WINDOW_NONE;
    // Filled in Atom order by the constructor; left all zero when the connection was already
    // broken.
    std::array<xcb_atom_t, ATOM_COUNT> atoms{};
    // True only for X-Resource 1.2 or later, the version that has QueryClientIds.
    bool hasXRes = false;
    // The server's resource_id_mask. Clearing these bits from a window id leaves the part that
    // names its client, which is how XRes answers are matched to windows.
    std::uint32_t resourceMask = 0;

    // What a hidden window had when Tarvelo withdrew it; the window manager
    // forgets it on withdrawal.
    struct Saved {
        // The _NET_WM_STATE atoms without HIDDEN, written back by show().
        std::vector<xcb_atom_t> netState;
        // Absent when the window had no _NET_WM_DESKTOP; saved as "-" in the session file.
        std::optional<std::uint32_t> desktop;
        // Whether the window was minimised when it was hidden, so that show() minimises it again.
        bool iconic = false;
        // Who the window belonged to: an id read back from the session file
        // names the same window only while these still agree.
        std::string className;
        // 0 when unknown; loadSession() then accepts any pid.
        std::uint32_t pid = 0;
        bool earlierRun = false;  // read from the session file
    };
    // Keyed by window id. A std::map keeps the keys ordered, so the session file lists the windows
    // by id.
    std::map<WindowId, Saved> registry;
    // The registry kept for the desktop session, so that a later run (or
    // tarvelo-cli) still knows the windows left hidden.
    std::filesystem::path sessionFile;
    // When false, saveSession() writes nothing, though the file is still read.
    bool sessionWritable = false;
    // Set by every change to the registry. saveSession() writes only when it is set, and clears it
    // before writing.
    bool registryChanged = false;
    // Every client seen so far, in the order first seen: a former client that
    // is withdrawn but still there is a hidden window.
    std::vector<WindowId> known;
    // A mirror of known for quick lookups; remember() and forget() keep the two in step.
    std::unordered_set<WindowId> knownSet;

    // Keyboard.
    std::unordered_map<xcb_keysym_t, std::vector<xcb_keycode_t>> keycodes;
    // Cleared on MappingNotify, so the next lookup reads the keymap again.
    bool keymapLoaded = false;
    // The modifier bit that Num Lock sets; 0 when no modifier carries it.
    std::uint16_t numLockMask = 0;
    bool grabbed = false;
    // The keycodes and Num Lock bit in force at grab time, kept so that ungrab() releases exactly
    // what was grabbed even after the keymap has changed.
    std::vector<xcb_keycode_t> grabbedKeycodes;
    std::uint16_t grabbedNumLock = 0;
    // Set by handleEvent() on a reveal key press and cleared by takeRevealKeyPress().
    bool revealPressed = false;

    // A connection of our own, for fresh server timestamps and for the
    // creation and destruction of top-level windows: waiting for events on the
    // main one would take them from its owner (Qt).
    std::string displayName;
    xcb_connection_t* ownConnection = nullptr;
    // An input-only 1x1 window on ownConnection that is never mapped; its properties are changed
    // only for serverTime().
    xcb_window_t timeWindow = XCB_WINDOW_NONE;

    // Counters for the last listing: list() resets them, and lastListingReplies() and
    // lastListingRoundTrips() read them.
    int replies = 0;
    int roundTrips = 0;

    // What fetch() learned about one window. exists is false when the window had gone by the time
    // its requests were answered.
    struct Fetched {
        bool exists = false;
        bool overrideRedirect = false;
        bool hasClass = false;
        std::string className;
        std::string title;
        std::optional<std::uint32_t> wmState;
        bool netHidden = false;
        int netMaximised = 0;  // how many of the two maximised atoms
        bool hasNetState = false;
        std::uint32_t pid = 0;
        // The owner named in WM_TRANSIENT_FOR; showOwnedPopups() follows it from owners down to
        // their popups.
        xcb_window_t transientFor = XCB_WINDOW_NONE;
        std::uint8_t mapState = XCB_MAP_STATE_UNMAPPED;

        // Managed: in the manager's client list. (openbox leaves WM_STATE
        // unset on a window it took while it sits on another desktop.)
        // Without that list, WM_STATE Normal or Iconic says it.
        std::optional<bool> inClientList;

        // When the client list is known it overrides WM_STATE, so a window in the list counts as
        // managed even with WM_STATE unset.
        bool managed() const {
            if (inClientList) {
                return *inClientList;
            }
            // A Withdrawn or unset WM_STATE gives false.
            return wmState && (*wmState == kNormalState || *wmState == kIconicState);
        }
        // An EWMH manager says "minimised" with _NET_WM_STATE_HIDDEN; its
        // WM_STATE Iconic also covers windows that are merely on another
        // desktop (openbox), so Iconic counts only without EWMH state.
        bool minimised() const {
            // For example, a window with _NET_WM_STATE set but without HIDDEN, and with WM_STATE
            // Iconic, is not minimised.
            return hasNetState ? netHidden : wmState && *wmState == kIconicState;
        }
    };

    // On a broken connection only the two members are set, so root stays NONE and lost() reports
    // true from then on.
    Impl(xcb_connection_t* connection, int screen, std::string display)
        : c(connection), displayName(std::move(display)) {
        if (xcb_connection_has_error(c)) {
            return;
        }
        // The prefetch sends the extension query early, so its answer comes back along with the
        // other setup requests.
        xcb_prefetch_extension_data(c, &xcb_res_id);
        const xcb_setup_t* setup = xcb_get_setup(c);
        resourceMask = setup->resource_id_mask;
        auto it = xcb_setup_roots_iterator(setup);
        // Steps to the screen asked for; a screen number past the last one leaves root NONE.
        for (int i = 0; i < screen && it.rem; ++i) {
            xcb_screen_next(&it);
        }
        if (it.rem) {
            root = it.data->root;
        }
        // Every intern request is sent before any reply is taken, so all the atoms cost one round
        // trip.
        std::array<xcb_intern_atom_cookie_t, ATOM_COUNT> cookies{};
        for (int i = 0; i < ATOM_COUNT; ++i) {
            cookies[i] = xcb_intern_atom(c, 0, std::strlen(kAtomNames[i]), kAtomNames[i]);
        }
        for (int i = 0; i < ATOM_COUNT; ++i) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookies[i], nullptr));
            atoms[i] = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_res_id);
        if (ext && ext->present) {
            Reply<xcb_res_query_version_reply_t> v(
                xcb_res_query_version_reply(c, xcb_res_query_version(c, 1, 2), nullptr));
            // QueryClientIds needs version 1.2. A server answering 1.1 leaves hasXRes false, and
            // pids then come only from _NET_WM_PID.
            hasXRes = v && (v->server_major > 1 || (v->server_major == 1 && v->server_minor >= 2));
        }
    }

    // Only the second connection is closed here; c stays with whoever passed it in.
    ~Impl() {
        if (ownConnection) {
            xcb_disconnect(ownConnection);
        }
    }

    // Also true when no root was found, so every public call then returns early or returns
    // nothing.
    bool lost() const { return xcb_connection_has_error(c) != 0 || root == XCB_WINDOW_NONE; }

    // Requests whose only possible error is a vanished window: the error is
    // dropped quietly instead of reaching the event queue.
    void quietly(xcb_void_cookie_t cookie) { xcb_discard_reply(c, cookie.sequence); }

    // EWMH requests go to the root with both substructure masks, where the window manager listens;
    // the window field names the target.
    void clientMessage(xcb_window_t window, xcb_atom_t type, std::array<std::uint32_t, 5> data) {
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = window;
        ev.type = type;
        std::copy(data.begin(), data.end(), ev.data.data32);
        quietly(xcb_send_event_checked(
            c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            reinterpret_cast<const char*>(&ev)));
    }

    // The data words are the action, up to two atoms (0 for none), the pager source and 0.
    void changeNetState(WindowId id, std::uint32_t action, xcb_atom_t a, xcb_atom_t b) {
        clientMessage(id, atoms[NET_WM_STATE], {action, a, b, kSourcePager, 0});
    }

    // Every property read starts at offset 0; length is counted in 32-bit units.
    xcb_get_property_cookie_t ask(WindowId id, xcb_atom_t property, xcb_atom_t type,
                                  std::uint32_t length) {
        return xcb_get_property(c, 0, id, property, type, 0, length);
    }

    xcb_get_property_cookie_t askStacking() {
        return ask(root, atoms[NET_CLIENT_LIST_STACKING], XCB_ATOM_WINDOW, kListLength);
    }

    // The managed windows from the top down; nothing without an EWMH manager.
    std::optional<std::vector<WindowId>> takeStacking(xcb_get_property_cookie_t cookie) {
        // Counts one reply; the caller counts the round trip.
        auto reply = takeProperty(c, cookie);
        ++replies;
        if (!reply) {
            return std::nullopt;
        }
        auto ids = propertyCardinals(reply.get());
        // _NET_CLIENT_LIST_STACKING runs from bottom to top, so after reversing, the topmost
        // window comes first.
        std::reverse(ids.begin(), ids.end());
        return ids;
    }

    // Everything a listing shows, for many windows at once: every request
    // first, then every reply.
    std::vector<Fetched> fetch(const std::vector<WindowId>& ids, bool withPid = true) {
        // The cookies of one window: eight requests, which match the eight replies counted below.
        struct Cookies {
            xcb_get_window_attributes_cookie_t attributes;
            xcb_get_property_cookie_t wmClass, netName, name, wmState, netState, pid, transient;
        };
        std::vector<Cookies> cookies;
        cookies.reserve(ids.size());
        for (WindowId id : ids) {
            cookies.push_back({xcb_get_window_attributes(c, id),
                               ask(id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, kTextLength),
                               ask(id, atoms[NET_WM_NAME], XCB_ATOM_ANY, kTextLength),
                               ask(id, XCB_ATOM_WM_NAME, XCB_ATOM_ANY, kTextLength),
                               ask(id, atoms[WM_STATE], atoms[WM_STATE], 2),
                               ask(id, atoms[NET_WM_STATE], XCB_ATOM_ATOM, 64),
                               ask(id, atoms[NET_WM_PID], XCB_ATOM_CARDINAL, 1),
                               ask(id, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1)});
        }
        std::optional<xcb_res_query_client_ids_cookie_t> resCookie;
        // One XRes request covers every window. withPid false skips it, as showOwnedPopups() needs
        // no pids.
        if (withPid && hasXRes && !ids.empty()) {
            std::vector<xcb_res_client_id_spec_t> specs;
            specs.reserve(ids.size());
            for (WindowId id : ids) {
                specs.push_back({id, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID});
            }
            resCookie = xcb_res_query_client_ids(c, specs.size(), specs.data());
        }
        // Everything is sent before the first reply is awaited, so the batch costs one round trip
        // however many windows it holds.
        xcb_flush(c);
        if (!ids.empty()) {
            ++roundTrips;
        }

        std::vector<Fetched> out(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            Fetched& f = out[i];
            const Cookies& k = cookies[i];
            xcb_generic_error_t* error = nullptr;
            Reply<xcb_get_window_attributes_reply_t> attributes(
                xcb_get_window_attributes_reply(c, k.attributes, &error));
            // The attributes error is freed unread; missing attributes alone already mark the
            // window gone.
            std::free(error);
            bool gone = !attributes;
            if (attributes) {
                f.overrideRedirect = attributes->override_redirect;
                f.mapState = attributes->map_state;
            }
            // All seven takes run even once gone is set, since each cookie's reply or error must
            // be collected. gone is checked only after all of them.
            auto wmClass = takeProperty(c, k.wmClass, &gone);
            auto netName = takeProperty(c, k.netName, &gone);
            auto name = takeProperty(c, k.name, &gone);
            auto wmState = takeProperty(c, k.wmState, &gone);
            auto netState = takeProperty(c, k.netState, &gone);
            auto pid = takeProperty(c, k.pid, &gone);
            auto transient = takeProperty(c, k.transient, &gone);
            replies += 8;
            f.exists = !gone;
            if (gone) {
                continue;
            }
            if (wmClass) {
                f.hasClass = true;
                f.className = classOf(propertyBytes(*wmClass));
            }
            // _NET_WM_NAME wins over the older WM_NAME; with neither, the title stays empty.
            if (netName) {
                f.title = decodeTitle(propertyBytes(*netName));
            } else if (name) {
                f.title = decodeTitle(propertyBytes(*name));
            }
            if (auto v = propertyCardinals(wmState.get()); !v.empty()) {
                f.wmState = v[0];
            }
            // Set by the mere presence of the property, so an empty _NET_WM_STATE still makes
            // minimised() follow netHidden.
            f.hasNetState = netState != nullptr;
            for (auto a : propertyCardinals(netState.get())) {
                f.netHidden = f.netHidden || a == atoms[NET_WM_STATE_HIDDEN];
                // Counts the two maximised atoms; info() calls a window maximised only when both
                // are present.
                f.netMaximised += a == atoms[NET_WM_STATE_MAXIMIZED_VERT] ||
                                  a == atoms[NET_WM_STATE_MAXIMIZED_HORZ];
            }
            if (auto v = propertyCardinals(pid.get()); !v.empty()) {
                f.pid = v[0];
            }
            if (auto v = propertyCardinals(transient.get()); !v.empty()) {
                f.transientFor = v[0];
            }
        }
        // The XRes reply is taken last, after every window reply, and it overrides _NET_WM_PID
        // where the server knows the client.
        if (resCookie) {
            applyClientPids(ids, out, *resCookie);
        }
        return out;
    }

    // The X server knows the pid of every local client; it is more reliable
    // than the _NET_WM_PID a program sets on itself.
    void applyClientPids(const std::vector<WindowId>& ids, std::vector<Fetched>& out,
                         xcb_res_query_client_ids_cookie_t cookie) {
        xcb_generic_error_t* error = nullptr;
        Reply<xcb_res_query_client_ids_reply_t> reply(
            xcb_res_query_client_ids_reply(c, cookie, &error));
        std::free(error);
        ++replies;
        if (!reply) {
            return;
        }
        std::unordered_map<std::uint32_t, std::uint32_t> pidOfClient;
        // Each answer is keyed by the client part of the window id it was asked for. With mask
        // 0x001FFFFF, windows 0x04200007 and 0x04200011 both give 0x04200000, so the windows of
        // one client share a pid.
        for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem;
             xcb_res_client_id_value_next(&it)) {
            // The client and mask a value answers for are its first member.
            const auto* asked = reinterpret_cast<const xcb_res_client_id_spec_t*>(it.data);
            if ((asked->mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                xcb_res_client_id_value_value_length(it.data) >= 1) {
                pidOfClient[asked->client & ~resourceMask] =
                    xcb_res_client_id_value_value(it.data)[0];
            }
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            auto found = pidOfClient.find(ids[i] & ~resourceMask);
            // A pid of 0 from the server leaves the _NET_WM_PID value in place.
            if (found != pidOfClient.end() && found->second != 0) {
                out[i].pid = found->second;
            }
        }
    }

    // visible means managed, minimised windows included. heldHidden marks only windows left hidden
    // by an earlier run that no manager has taken since.
    WindowInfo info(WindowId id, const Fetched& f) const {
        WindowInfo w;
        w.id = id;
        w.className = f.className;
        w.title = f.title;
        w.visible = f.managed();
        w.minimised = f.managed() && f.minimised();
        w.maximised = f.netMaximised == 2;
        w.pid = f.pid;
        const auto held = registry.find(id);
        w.heldHidden = !f.managed() && held != registry.end() && held->second.earlierRun;
        return w;
    }

    // Appends only on first sight, so known keeps first-seen order without duplicates.
    void remember(WindowId id) {
        if (knownSet.insert(id).second) {
            known.push_back(id);
        }
    }

    // Removes the window from both known lists and from the registry; the session is marked for
    // rewriting only when a registry entry was removed.
    void forget(WindowId id) {
        if (knownSet.erase(id)) {
            known.erase(std::remove(known.begin(), known.end(), id), known.end());
        }
        if (registry.erase(id)) {
            registryChanged = true;
        }
    }

    // The names of atoms, for a file that outlives this connection's atoms.
    std::vector<std::string> atomNames(const std::vector<xcb_atom_t>& list) {
        std::vector<xcb_get_atom_name_cookie_t> cookies;
        for (xcb_atom_t a : list) {
            cookies.push_back(xcb_get_atom_name(c, a));
        }
        std::vector<std::string> names;
        for (auto cookie : cookies) {
            Reply<xcb_get_atom_name_reply_t> r(xcb_get_atom_name_reply(c, cookie, nullptr));
            if (r) {
                names.emplace_back(
                    xcb_get_atom_name_name(r.get()),
                    static_cast<std::size_t>(xcb_get_atom_name_name_length(r.get())));
            }
        }
        return names;
    }

    // With only_if_exists set to 1, a name this server has never interned gives NONE and is
    // skipped rather than created.
    std::vector<xcb_atom_t> atomsNamed(const std::vector<std::string>& names) {
        std::vector<xcb_intern_atom_cookie_t> cookies;
        for (const auto& n : names) {
            cookies.push_back(
                xcb_intern_atom(c, 1, static_cast<std::uint16_t>(n.size()), n.data()));
        }
        std::vector<xcb_atom_t> out;
        for (auto cookie : cookies) {
            Reply<xcb_intern_atom_reply_t> r(xcb_intern_atom_reply(c, cookie, nullptr));
            if (r && r->atom != XCB_ATOM_NONE) {
                out.push_back(r->atom);
            }
        }
        return out;
    }

    // One line per window: id, pid, desktop ("-" for none), iconic, the state
    // atoms by name (space-separated), and the class, separated by tabs.
    void saveSession() {
        // Writes only when allowed, changed and still connected. The flag is cleared before
        // writing, so a failed write is not repeated until the next change.
        if (!sessionWritable || !registryChanged || lost()) {
            return;
        }
        registryChanged = false;
        std::string content;
        for (const auto& [id, saved] : registry) {
            std::string state;
            for (const auto& n : atomNames(saved.netState)) {
                state += (state.empty() ? "" : " ") + n;
            }
            // For example, window 4194311 of pid 1234 on desktop 2, not iconic and maximised both
            // ways, gives "4194311\t1234\t2\t0\t_NET_WM_STATE_MAXIMIZED_VERT
            // _NET_WM_STATE_MAXIMIZED_HORZ\tXTerm".
            content += std::to_string(id) + '\t' + std::to_string(saved.pid) + '\t' +
                       (saved.desktop ? std::to_string(*saved.desktop) : "-") + '\t' +
                       (saved.iconic ? "1" : "0") + '\t' + state + '\t' + saved.className + '\n';
        }
        std::error_code ec;
        // The directory is created if needed and restricted to its owner; errors from either step
        // are ignored through ec.
        std::filesystem::create_directories(sessionFile.parent_path(), ec);
        std::filesystem::permissions(sessionFile.parent_path(), std::filesystem::perms::owner_all,
                                     ec);
        // Nothing of the user's is lost when this fails: the windows stay
        // where they are, only a later run will not list them.
        (void)saveFileAtomically(sessionFile, content);
    }

    // The windows of the session file that are still there, still withdrawn
    // and still of the same program become hidden windows of this run.
    void loadSession() {
        // At most 1 MiB is read; a missing or unreadable file leaves the registry as it was.
        const FileRead read = readRegularFile(sessionFile, std::size_t{1} << 20);
        if (!read) {
            return;
        }
        std::vector<WindowId> ids;
        std::vector<Saved> entries;
        std::vector<std::vector<std::string>> names;
        for (std::string_view view : text::splitLines(*read.bytes)) {
            const std::string line(view);
            std::vector<std::string> f;
            std::size_t start = 0;
            // Splits the line at tabs: five tabs give six fields, and a line with any other count
            // is skipped.
            for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos;
                 start = tab + 1) {
                f.push_back(line.substr(start, tab - start));
            }
            f.push_back(line.substr(start));
            if (f.size() != 6) {
                continue;
            }
            Saved saved;
            WindowId id = 0;
            // stoul throws on a field that is not a number, and the whole line is skipped.
            try {
                id = static_cast<WindowId>(std::stoul(f[0]));
                saved.pid = static_cast<std::uint32_t>(std::stoul(f[1]));
                if (f[2] != "-") {
                    saved.desktop = static_cast<std::uint32_t>(std::stoul(f[2]));
                }
            } catch (const std::exception&) {
                continue;
            }
            saved.iconic = f[3] == "1";
            saved.className = f[5];
            std::vector<std::string> state;
            // The state names are separated by spaces; empty pieces from doubled spaces are
            // dropped.
            for (std::size_t b = 0, e; b < f[4].size(); b = e + 1) {
                e = f[4].find(' ', b);
                if (e == std::string::npos) {
                    e = f[4].size();
                }
                if (e > b) {
                    state.push_back(f[4].substr(b, e - b));
                }
            }
            ids.push_back(id);
            entries.push_back(std::move(saved));
            names.push_back(std::move(state));
        }
        // The stacking list shows which saved ids a window manager has taken since. Without an
        // EWMH manager the set is empty, and WM_STATE decides alone.
        auto stacking = takeStacking(askStacking());
        const std::unordered_set<WindowId> managed =
            stacking ? std::unordered_set<WindowId>(stacking->begin(), stacking->end())
                     : std::unordered_set<WindowId>{};
        const std::vector<Fetched> fetched = fetch(ids);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Fetched& f = fetched[i];
            Saved& saved = entries[i];
            // The same program means the window exists, has a class, is not override-redirect, has
            // the saved class, and its pid matches unless either side is 0; saved 1234 against 0
            // now still counts as the same.
            const bool same = f.exists && f.hasClass && !f.overrideRedirect &&
                              f.className == saved.className &&
                              (saved.pid == 0 || f.pid == 0 || f.pid == saved.pid);
            // Withdrawn means in no client list and with a WM_STATE that is neither Normal nor
            // Iconic.
            const bool withdrawn =
                !managed.count(ids[i]) &&
                !(f.wmState && (*f.wmState == kNormalState || *f.wmState == kIconicState));
            // A dropped entry marks the registry as changed, so the save below rewrites the file
            // without it.
            if (!same || !withdrawn) {
                registryChanged = true;
                continue;
            }
            // The names are interned again for this server; a name the server never knew is lost.
            saved.netState = atomsNamed(names[i]);
            saved.earlierRun = true;
            registry[ids[i]] = std::move(saved);
            remember(ids[i]);
        }
        // Rewrites the file only when some entry was dropped.
        saveSession();
    }

    // The windows a listing considers: the managed ones from the top, then
    // the former ones.
    std::vector<WindowId> candidates(std::size_t* managedCount) {
        auto stacking = takeStacking(askStacking());
        // The stacking reply costs a round trip of its own, before catchUp() and fetch().
        ++roundTrips;
        std::vector<WindowId> ids = stacking.value_or(std::vector<WindowId>{});
        *managedCount = ids.size();
        std::unordered_set<WindowId> managed(ids.begin(), ids.end());
        // A complete catch-up costs one more round trip, so it is asked for only when some former
        // window will be listed.
        const bool formerOnes = std::any_of(known.begin(), known.end(),
                                            [&](WindowId id) { return !managed.count(id); });
        // A former window's id may have been taken by a new window on its way
        // to the window manager: not a hidden window.
        catchUp(formerOnes);
        // Former windows follow the managed ones, in first-seen order; managedCount marks the
        // split, which list() and showOwnedPopups() rely on.
        for (WindowId id : known) {
            if (!managed.count(id)) {
                ids.push_back(id);
            }
        }
        return ids;
    }

    std::vector<WindowInfo> list() {
        replies = 0;
        roundTrips = 0;
        if (lost()) {
            return {};
        }
        std::size_t managedCount = 0;
        std::vector<WindowId> ids = candidates(&managedCount);
        std::vector<Fetched> fetched = fetch(ids);
        // A connection broken during the fetch makes every reply look gone. Returning here also
        // keeps the loop below from forgetting every window.
        if (lost()) {
            return {};
        }
        for (std::size_t i = 0; i < ids.size(); ++i) {
            // Membership comes from the position in ids, so managed() uses the client list just
            // read.
            fetched[i].inClientList = i < managedCount;
        }
        std::vector<WindowInfo> out;
        out.reserve(ids.size());
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const Fetched& f = fetched[i];
            // A vanished window is forgotten, together with its registry entry.
            if (!f.exists) {
                forget(ids[i]);
            } else if (i < managedCount) {
                out.push_back(info(ids[i], f));
                remember(ids[i]);
            } else if (f.hasClass && !f.overrideRedirect) {
                out.push_back(info(ids[i], f));
            }
        }
        return out;
    }

    std::optional<Fetched> one(WindowId id) {
        if (lost()) {
            return std::nullopt;
        }
        // The stacking request goes out before the window's requests and its reply is taken after
        // them, so both share fetch()'s round trip.
        auto stackingCookie = askStacking();
        auto f = fetch({id});
        auto stacking = takeStacking(stackingCookie);
        if (f.empty() || !f[0].exists) {
            return std::nullopt;
        }
        if (stacking) {
            f[0].inClientList = std::count(stacking->begin(), stacking->end(), id) > 0;
        }
        return f[0];
    }

    void hide(WindowId id) {
        // What is saved below must not be dropped by a late creation report.
        catchUp(true);
        // Sent before one(), so their replies arrive within its round trip.
        auto netState = ask(id, atoms[NET_WM_STATE], XCB_ATOM_ATOM, 64);
        auto desktop = ask(id, atoms[NET_WM_DESKTOP], XCB_ATOM_CARDINAL, 1);
        auto f = one(id);
        auto netStateReply = takeProperty(c, netState);
        auto desktopReply = takeProperty(c, desktop);
        if (!f) {
            forget(id);
            return;
        }
        // A window hidden already keeps what was saved when it was hidden first.
        if (f->managed()) {
            Saved saved;
            saved.iconic = f->minimised();
            for (auto a : propertyCardinals(netStateReply.get())) {
                // HIDDEN is left out so that show() does not write the window back as minimised;
                // iconic records that instead.
                if (a != atoms[NET_WM_STATE_HIDDEN]) {
                    saved.netState.push_back(a);
                }
            }
            if (auto d = propertyCardinals(desktopReply.get()); !d.empty()) {
                saved.desktop = d[0];
            }
            saved.className = f->className;
            saved.pid = f->pid;
            registry[id] = std::move(saved);
            registryChanged = true;
        }
        // Remembered even when unmanaged, so listings keep showing it as a former window.
        remember(id);
        // Unmapping withdraws a mapped window; the synthetic UnmapNotify below also covers one
        // that is not mapped.
        quietly(xcb_unmap_window_checked(c, id));
        // ICCCM: the synthetic UnmapNotify tells the window manager even when
        // the window was not mapped (an iconic one).
        std::array<char, 32> event{};
        // As ICCCM asks, the event field names the root and the window field names the client.
        xcb_unmap_notify_event_t unmap{};
        unmap.response_type = XCB_UNMAP_NOTIFY;
        unmap.event = root;
        unmap.window = id;
        std::memcpy(event.data(), &unmap, sizeof unmap);
        quietly(xcb_send_event_checked(
            c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
            event.data()));
        xcb_flush(c);
    }

    void show(WindowId id) {
        // A complete catch-up only for a window in the registry, where a stale entry would restore
        // the wrong state.
        catchUp(registry.count(id) > 0);
        auto f = one(id);
        if (!f) {
            forget(id);
            return;
        }
        std::optional<Saved> saved;
        // The entry is taken out whatever follows, so each hide is restored at most once.
        if (auto found = registry.find(id); found != registry.end()) {
            saved = std::move(found->second);
            registry.erase(found);
            registryChanged = true;
        }
        if (f->managed() && !saved) {
            return;  // shown already
        }
        // Still managed means hidden a moment ago and the manager has not
        // caught up: it would erase properties written now.
        const bool writeState = saved && !f->managed();
        // The window manager reads these when it takes the window again...
        if (writeState && saved->desktop) {
            quietly(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, id, atoms[NET_WM_DESKTOP],
                                                XCB_ATOM_CARDINAL, 32, 1, &*saved->desktop));
        }
        if (writeState && !saved->netState.empty()) {
            quietly(xcb_change_property_checked(c, XCB_PROP_MODE_REPLACE, id, atoms[NET_WM_STATE],
                                                XCB_ATOM_ATOM, 32, saved->netState.size(),
                                                saved->netState.data()));
        }
        quietly(xcb_map_window_checked(c, id));
        // ...and, should it still be busy forgetting the window (a quick hide
        // and show), the requests after the map put the state back anyway.
        if (saved) {
            if (saved->desktop) {
                clientMessage(id, atoms[NET_WM_DESKTOP], {*saved->desktop, kSourcePager, 0, 0, 0});
            }
            const auto& s = saved->netState;
            // A window saved maximised only vertically gets MAXIMIZED_VERT back, with 0 in the
            // place of the second atom.
            const bool vert = std::count(s.begin(), s.end(), atoms[NET_WM_STATE_MAXIMIZED_VERT]);
            const bool horz = std::count(s.begin(), s.end(), atoms[NET_WM_STATE_MAXIMIZED_HORZ]);
            if (vert || horz) {
                changeNetState(id, kStateAdd, vert ? atoms[NET_WM_STATE_MAXIMIZED_VERT] : 0,
                               horz ? atoms[NET_WM_STATE_MAXIMIZED_HORZ] : 0);
            }
            // Minimising comes last, after the map and the state requests.
            if (saved->iconic) {
                clientMessage(id, atoms[WM_CHANGE_STATE], {kIconicState, 0, 0, 0, 0});
            }
        }
        xcb_flush(c);
    }

    // Opens the connection of our own on first need. It watches the root for
    // new and destroyed top-level windows: X reuses the ids of a client that
    // left, and a window born under a known id must not inherit what Tarvelo
    // remembers of the old one.
    bool openOwnConnection() {
        if (!ownConnection) {
            ownConnection =
                xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), nullptr);
            // A failed connection object is kept, so later calls fail here at once without trying
            // to connect again.
            if (xcb_connection_has_error(ownConnection)) {
                return false;
            }
            const xcb_setup_t* setup = xcb_get_setup(ownConnection);
            xcb_window_t ownRoot = xcb_setup_roots_iterator(setup).data->root;
            // SubstructureNotify on the root reports CreateNotify and DestroyNotify for its
            // children, the top-level windows.
            const std::uint32_t rootMask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
            xcb_change_window_attributes(ownConnection, ownRoot, XCB_CW_EVENT_MASK, &rootMask);
            timeWindow = xcb_generate_id(ownConnection);
            const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            // Input-only at -1,-1 and never mapped; it exists only to receive PropertyNotify
            // events.
            xcb_create_window(ownConnection, 0, timeWindow, ownRoot, -1, -1, 1, 1, 0,
                              XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                              &mask);
            xcb_flush(ownConnection);
        }
        return !xcb_connection_has_error(ownConnection);
    }

    // Drops what is remembered of a window created or destroyed since the
    // last look; the timestamp of a PropertyNotify on our own window is
    // returned when one was seen.
    std::optional<xcb_timestamp_t> takeOwnEvent(xcb_generic_event_t* ev) {
        // The top bit marks events sent with SendEvent; masking it treats both kinds alike.
        switch (ev->response_type & 0x7f) {
            // A new window may reuse a known id; forgetting the id keeps an old registry entry
            // from passing to the new window.
            case XCB_CREATE_NOTIFY:
                forget(reinterpret_cast<xcb_create_notify_event_t*>(ev)->window);
                break;
            case XCB_DESTROY_NOTIFY:
                forget(reinterpret_cast<xcb_destroy_notify_event_t*>(ev)->window);
                break;
            case XCB_PROPERTY_NOTIFY: {
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                if (p->window == timeWindow) {
                    return p->time;
                }
                break;
            }
            default:
                break;
        }
        return std::nullopt;
    }

    // Takes in the creations and destructions the server has made so far.
    // A round trip first when what it reports must be complete.
    void catchUp(bool complete) {
        if (!openOwnConnection()) {
            return;
        }
        if (complete) {
            // A GetInputFocus round trip: once its reply is back, every event the server sent
            // before it is queued for the poll below.
            std::free(xcb_get_input_focus_reply(ownConnection, xcb_get_input_focus(ownConnection),
                                                nullptr));
            ++roundTrips;
        }
        // Drains what has arrived. Creations and destructions are applied through takeOwnEvent(),
        // and timestamps are dropped.
        while (Reply<xcb_generic_event_t> ev{xcb_poll_for_event(ownConnection)}) {
            takeOwnEvent(ev.get());
        }
    }

    // A fresh server time: change a property of a window of our own and read
    // the time of the PropertyNotify that follows.
    xcb_timestamp_t serverTime() {
        if (!openOwnConnection()) {
            return XCB_CURRENT_TIME;
        }
        // Appending zero bytes leaves the value unchanged yet still produces a PropertyNotify that
        // carries the server time.
        xcb_change_property(ownConnection, XCB_PROP_MODE_APPEND, timeWindow, atoms[TARVELO_TIME],
                            XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(ownConnection);
        // Creations and destructions met on the way are applied too. The loop ends at the first
        // PropertyNotify on timeWindow, or when the connection breaks.
        while (Reply<xcb_generic_event_t> ev{xcb_wait_for_event(ownConnection)}) {
            if (auto time = takeOwnEvent(ev.get())) {
                return *time;
            }
        }
        return XCB_CURRENT_TIME;
    }

    void loadKeymap() {
        if (keymapLoaded) {
            return;
        }
        keycodes.clear();
        const xcb_setup_t* setup = xcb_get_setup(c);
        const std::uint8_t first = setup->min_keycode;
        // Keycodes 8 to 255 give a count of 248.
        const std::uint8_t count = setup->max_keycode - first + 1;
        auto mappingCookie = xcb_get_keyboard_mapping(c, first, count);
        auto modifierCookie = xcb_get_modifier_mapping(c);
        Reply<xcb_get_keyboard_mapping_reply_t> mapping(
            xcb_get_keyboard_mapping_reply(c, mappingCookie, nullptr));
        Reply<xcb_get_modifier_mapping_reply_t> modifiers(
            xcb_get_modifier_mapping_reply(c, modifierCookie, nullptr));
        // On failure keymapLoaded stays false, so the next lookup tries again.
        if (!mapping || !modifiers) {
            return;
        }
        const int perKey = mapping->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(mapping.get());
        for (int k = 0; k < count; ++k) {
            for (int s = 0; s < perKey; ++s) {
                // Every keysym at every position of every keycode, NoSymbol included, collects the
                // keycodes that produce it, each code once.
                auto& codes = keycodes[syms[k * perKey + s]];
                const auto code = static_cast<xcb_keycode_t>(first + k);
                if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
                    codes.push_back(code);
                }
            }
        }
        numLockMask = 0;
        const int perModifier = modifiers->keycodes_per_modifier;
        const xcb_keycode_t* mods = xcb_get_modifier_mapping_keycodes(modifiers.get());
        const auto& numLock = keycodes[kKeyNumLock];
        // Scans all eight modifiers; the last one holding a Num Lock keycode gives the mask. Num
        // Lock on Mod2, index 4, gives 1 << 4.
        for (int m = 0; m < 8; ++m) {
            for (int i = 0; i < perModifier; ++i) {
                if (std::count(numLock.begin(), numLock.end(), mods[m * perModifier + i])) {
                    numLockMask = static_cast<std::uint16_t>(1 << m);
                }
            }
        }
        keymapLoaded = true;
    }

    // The keycodes of all the given keysyms, without duplicates; the keymap is loaded on first
    // use.
    std::vector<xcb_keycode_t> codesOf(std::initializer_list<xcb_keysym_t> syms) {
        loadKeymap();
        std::vector<xcb_keycode_t> out;
        for (auto sym : syms) {
            auto it = keycodes.find(sym);
            if (it != keycodes.end()) {
                for (auto code : it->second) {
                    if (std::find(out.begin(), out.end(), code) == out.end()) {
                        out.push_back(code);
                    }
                }
            }
        }
        return out;
    }

    // A key grab matches the modifier state exactly, so Control+Shift is also grabbed with Caps
    // Lock and, when Num Lock has a bit, with Num Lock: two or four combinations.
    std::vector<std::uint16_t> revealModifiers(std::uint16_t numLock) const {
        const std::uint16_t base = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
        std::vector<std::uint16_t> out{base, static_cast<std::uint16_t>(base | XCB_MOD_MASK_LOCK)};
        if (numLock) {
            out.push_back(static_cast<std::uint16_t>(base | numLock));
            out.push_back(static_cast<std::uint16_t>(base | numLock | XCB_MOD_MASK_LOCK));
        }
        return out;
    }

    void grab() {
        // Both cases of the letter, so the grab holds whatever the Shift level maps to.
        grabbedKeycodes = codesOf({kKeyLowerX, kKeyUpperX});
        grabbedNumLock = numLockMask;
        for (auto code : grabbedKeycodes) {
            for (auto mods : revealModifiers(grabbedNumLock)) {
                // Another program may hold the combination; then only the
                // polled key state sees it.
                quietly(xcb_grab_key_checked(c, 0, root, mods, code, XCB_GRAB_MODE_ASYNC,
                                             XCB_GRAB_MODE_ASYNC));
            }
        }
        grabbed = true;
        xcb_flush(c);
    }

    void ungrab() {
        for (auto code : grabbedKeycodes) {
            for (auto mods : revealModifiers(grabbedNumLock)) {
                quietly(xcb_ungrab_key_checked(c, code, root, mods));
            }
        }
        grabbed = false;
        grabbedKeycodes.clear();
        xcb_flush(c);
    }
};

X11WindowSystem::X11WindowSystem(xcb_connection_t* connection, int screen,
                                 const std::string& displayName)
    : d_(std::make_unique<Impl>(connection, screen, displayName)) {}

X11WindowSystem::~X11WindowSystem() = default;

// The file is read at once, which may drop stale entries and rewrite it; an empty path keeps no
// session.
void X11WindowSystem::keepHiddenWindowsIn(const std::filesystem::path& file, bool writable) {
    d_->sessionFile = file;
    d_->sessionWritable = writable;
    if (!file.empty() && !d_->lost()) {
        d_->loadSession();
    }
}

// Each listing is followed by a save, so forgotten windows also leave the file.
std::vector<WindowInfo> X11WindowSystem::topLevelWindows() {
    auto out = d_->list();
    d_->saveSession();
    return out;
}

std::optional<WindowInfo> X11WindowSystem::window(WindowId id) {
    auto f = d_->one(id);
    // Gives nothing when one() finds no window; otherwise the info carries the registry's
    // earlier-run mark too.
    return f ? std::optional(d_->info(id, *f)) : std::nullopt;
}

bool X11WindowSystem::isVisible(WindowId id) {
    auto w = window(id);
    return w && w->visible;
}

bool X11WindowSystem::isMinimised(WindowId id) {
    auto w = window(id);
    return w && w->minimised;
}

void X11WindowSystem::sendSystemCommand(WindowId id, SystemCommand command) {
    if (d_->lost() || id == 0) {
        return;
    }
    auto& a = d_->atoms;
    switch (command) {
        case SystemCommand::Minimize:
            // ICCCM asks the manager to iconify through WM_CHANGE_STATE sent to the root.
            d_->clientMessage(id, a[WM_CHANGE_STATE], {kIconicState, 0, 0, 0, 0});
            break;
        case SystemCommand::Maximize:
            d_->changeNetState(id, kStateAdd, a[NET_WM_STATE_MAXIMIZED_VERT],
                               a[NET_WM_STATE_MAXIMIZED_HORZ]);
            break;
        case SystemCommand::Restore: {
            auto f = d_->one(id);
            if (!f) {
                return;
            }
            if (f->managed() && f->minimised()) {
                // Back from the icon as it was, maximised or not.
                d_->quietly(xcb_map_window_checked(d_->c, id));
                // Mapping an iconic window asks the manager to bring it back, and the activation
                // with a fresh server time raises it.
                d_->clientMessage(id, a[NET_ACTIVE_WINDOW],
                                  {kSourcePager, d_->serverTime(), 0, 0, 0});
            } else {
                d_->changeNetState(id, kStateRemove, a[NET_WM_STATE_MAXIMIZED_VERT],
                                   a[NET_WM_STATE_MAXIMIZED_HORZ]);
            }
            break;
        }
    }
    xcb_flush(d_->c);
}

void X11WindowSystem::setHidden(WindowId id, bool hide) {
    if (d_->lost() || id == 0) {
        return;
    }
    // The registry change made by either call is written right after.
    hide ? d_->hide(id) : d_->show(id);
    d_->saveSession();
}

void X11WindowSystem::close(WindowId id) {
    if (d_->lost() || id == 0) {
        return;
    }
    // Visible here means managed, so the manager closes the window on a _NET_CLOSE_WINDOW request.
    if (isVisible(id)) {
        d_->clientMessage(id, d_->atoms[NET_CLOSE_WINDOW],
                          {XCB_CURRENT_TIME, kSourcePager, 0, 0, 0});
    } else {
        // No window manager looks after a withdrawn window: the request goes
        // to its client directly, as the window manager would send it.
        xcb_client_message_event_t ev{};
        ev.response_type = XCB_CLIENT_MESSAGE;
        ev.format = 32;
        ev.window = id;
        ev.type = d_->atoms[WM_PROTOCOLS];
        ev.data.data32[0] = d_->atoms[WM_DELETE_WINDOW];
        ev.data.data32[1] = XCB_CURRENT_TIME;
        // Sent to the window itself with an empty event mask, which X delivers to the client that
        // created it.
        d_->quietly(xcb_send_event_checked(d_->c, 0, id, XCB_EVENT_MASK_NO_EVENT,
                                           reinterpret_cast<const char*>(&ev)));
    }
    xcb_flush(d_->c);
}

void X11WindowSystem::bringToTop(WindowId id) {
    if (d_->lost() || id == 0) {
        return;
    }
    // Window managers refuse activation without a real time (focus stealing
    // prevention), so ask the server for one.
    d_->clientMessage(id, d_->atoms[NET_ACTIVE_WINDOW], {kSourcePager, d_->serverTime(), 0, 0, 0});
    xcb_flush(d_->c);
}

void X11WindowSystem::setTopmost(WindowId id, bool on) {
    if (d_->lost() || id == 0) {
        return;
    }
    // One atom only; the second place is 0.
    d_->changeNetState(id, on ? kStateAdd : kStateRemove, d_->atoms[NET_WM_STATE_ABOVE], 0);
    xcb_flush(d_->c);
}

void X11WindowSystem::showOwnedPopups(WindowId id, bool show) {
    if (d_->lost() || id == 0) {
        return;
    }
    std::size_t managedCount = 0;
    std::vector<WindowId> ids = d_->candidates(&managedCount);
    // Pids are not needed here, so the XRes request is skipped.
    std::vector<Impl::Fetched> fetched = d_->fetch(ids, false);
    // Maps each owner to the indexes of the windows that name it in WM_TRANSIENT_FOR.
    std::unordered_multimap<WindowId, std::size_t> popupsOf;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (fetched[i].exists && fetched[i].transientFor != XCB_WINDOW_NONE) {
            popupsOf.emplace(fetched[i].transientFor, i);
        }
    }
    // A depth-first walk from id: popups of popups are reached too, and seen stops cycles.
    std::vector<WindowId> owners{id};
    std::unordered_set<WindowId> seen{id};
    while (!owners.empty()) {
        WindowId owner = owners.back();
        owners.pop_back();
        auto [first, last] = popupsOf.equal_range(owner);
        for (auto it = first; it != last; ++it) {
            WindowId popup = ids[it->second];
            if (!seen.insert(popup).second) {
                continue;
            }
            owners.push_back(popup);
            // Only managed popups, the first managedCount candidates, are hidden; a former one is
            // already withdrawn.
            if (!show && it->second < managedCount) {
                d_->hide(popup);
            } else if (show && d_->registry.count(popup)) {
                // Only what was hidden here comes back; a popup its program
                // withdrew stays withdrawn.
                d_->show(popup);
            }
        }
    }
}

WindowId X11WindowSystem::findWindow(std::string_view className,
                                     std::optional<std::string_view> title) {
    // Goes through a full listing, so its order decides: the topmost managed match wins before any
    // former window. Returns 0 when nothing matches.
    for (const auto& w : topLevelWindows()) {
        if (w.className == className && (!title || w.title == *title)) {
            return w.id;
        }
    }
    return 0;
}

std::vector<WindowInfo> X11WindowSystem::windowsOfProcess(std::uint32_t pid) {
    if (pid == 0 || d_->lost()) {
        return {};
    }
    // Windows whose pid is in the set processTree() returns for pid; only visible ones count.
    auto tree = processTree(pid);
    std::vector<WindowInfo> out;
    for (auto& w : topLevelWindows()) {
        if (w.visible && tree.count(w.pid)) {
            out.push_back(std::move(w));
        }
    }
    return out;
}

bool X11WindowSystem::keysDown(std::span<const Key> keys) {
    if (d_->lost()) {
        return false;
    }
    Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(d_->c, xcb_query_keymap(d_->c), nullptr));
    if (!keymap) {
        return false;
    }
    auto isDown = [&](const std::vector<xcb_keycode_t>& codes) {
        return std::any_of(codes.begin(), codes.end(), [&](xcb_keycode_t code) {
            // The keymap reply is a 256-bit field: keycode k is bit k % 8 of byte k / 8, so 38 is
            // bit 6 of byte 4.
            return (keymap->keys[code / 8] >> (code % 8)) & 1;
        });
    };
    // Every key must be down. An empty span gives true, and a key without any keycode gives false.
    for (Key key : keys) {
        std::vector<xcb_keycode_t> codes;
        switch (key) {
            case Key::Control:
                codes = d_->codesOf({kKeyControlL, kKeyControlR});
                break;
            case Key::Shift:
                codes = d_->codesOf({kKeyShiftL, kKeyShiftR});
                break;
            case Key::X:
                codes = d_->codesOf({kKeyLowerX, kKeyUpperX});
                break;
        }
        if (!isDown(codes)) {
            return false;
        }
    }
    return true;
}

void X11WindowSystem::grabRevealKey(bool on) {
    // Nothing happens when the grab already matches on, so grab() and ungrab() always alternate.
    if (d_->lost() || on == d_->grabbed) {
        return;
    }
    on ? d_->grab() : d_->ungrab();
}

bool X11WindowSystem::takeRevealKeyPress() {
    // Reports each press at most once.
    return std::exchange(d_->revealPressed, false);
}

std::string X11WindowSystem::desktop() const {
    if (d_->lost()) {
        return {};
    }
    // EWMH: the window manager names itself on its check window.
    auto check = takeProperty(
        d_->c, d_->ask(d_->root, d_->atoms[NET_SUPPORTING_WM_CHECK], XCB_ATOM_WINDOW, 1));
    // Empty without an EWMH manager; the name is read with up to 256 units and decoded like a
    // title.
    const auto ids = propertyCardinals(check.get());
    if (ids.empty()) {
        return {};
    }
    auto name = takeProperty(d_->c, d_->ask(ids[0], d_->atoms[NET_WM_NAME], XCB_ATOM_ANY, 256));
    return name ? decodeTitle(propertyBytes(*name)) : std::string{};
}

bool X11WindowSystem::connectionLost() const {
    // Only the main connection counts here; a missing root, which lost() also covers, does not.
    return xcb_connection_has_error(d_->c) != 0;
}

bool X11WindowSystem::handleEvent(const void* xcbGenericEvent) {
    const auto* ev = static_cast<const xcb_generic_event_t*>(xcbGenericEvent);
    if (!ev) {
        return false;
    }
    switch (ev->response_type & 0x7f) {
        case XCB_KEY_PRESS: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(ev);
            const auto& codes = d_->grabbedKeycodes;
            const std::uint16_t both = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
            // Other modifiers may be set too. The press counts, and is consumed, when it is on the
            // root, both Control and Shift are held and the key is one of those grabbed.
            if (d_->grabbed && key->event == d_->root && (key->state & both) == both &&
                std::count(codes.begin(), codes.end(), key->detail)) {
                d_->revealPressed = true;
                return true;
            }
            return false;
        }
        // A keyboard remap changes keycodes: the old grab is released with the codes it used, the
        // keymap is marked stale, and the grab is made again with the new codes.
        case XCB_MAPPING_NOTIFY: {
            const bool wasGrabbed = d_->grabbed;
            if (wasGrabbed) {
                d_->ungrab();
            }
            d_->keymapLoaded = false;
            if (wasGrabbed) {
                d_->grab();
            }
            return false;
        }
        default:
            return false;
    }
}

void X11WindowSystem::processPendingEvents() {
    // Takes every event already queued on the main connection and passes each one to
    // handleEvent().
    while (Reply<xcb_generic_event_t> ev{xcb_poll_for_event(d_->c)}) {
        handleEvent(ev.get());
    }
}

// The reply count of the last listing, including the stacking reply and eight per window.
int X11WindowSystem::lastListingReplies() const {
    return d_->replies;
}

int X11WindowSystem::lastListingRoundTrips() const {
    return d_->roundTrips;
}

}  // namespace tarvelo::platform
