/*
 * Implements WindowSystem on wlroots compositors through the foreign-toplevel protocol, and on
 * sway adds its IPC. Impl holds the Wayland objects and one Toplevel for each announced window;
 * the protocol's callbacks fill it, and each done event commits a batch. With sway's IPC
 * connected, refresh also reads sway's tree into views and pairs each toplevel with a view, whose
 * con_id then serves as the window id; without the IPC, the id is the announcement serial. Each
 * public call that reads or commands windows refreshes first. Hiding moves a window to sway's
 * scratchpad with a mark that records its layout and workspace, or else minimises it and remembers
 * the earlier state in hidden.
 */
#include "platform/wayland/WlrootsWindowSystem.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/ProcessTree.h"
#include "platform/wayland/SwayIpc.h"
#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

namespace tarvelo::platform {

namespace {

// Bound in sway at run time while everything is hidden. Its command is a nop, which sway runs
// without effect; takeBindings recognises the press by this exact text in the binding event.
constexpr const char* kRevealBinding = "Ctrl+Shift+x";
constexpr const char* kRevealCommand = "nop tarvelo-reveal";

// One window of sway's tree.
struct SwayView {
    // sway's con_id. It becomes the window's id while sway's IPC is at hand.
    WindowId id = 0;  // con_id
    std::string appId;
    std::string title;
    std::uint32_t pid = 0;
    bool floating = false;
    bool sticky = false;
    bool inScratchpad = false;
    std::string workspace;
    std::vector<std::string> marks;
};

// What hide keeps of a window, in a mark of sway's on the window itself, so
// that a show from another process (tarvelo-cli after the windowed program)
// puts it back as it was: "_tarvelo_hidden_<id>_<t|f>_<workspace>", tiled or
// floating. Marks that begin with "_" are not drawn in the title.
std::string hiddenMarkPrefix(WindowId id) {
    // The trailing "_" keeps id 12 from matching the marks of id 123: "_tarvelo_hidden_12_" is not
    // a prefix of "_tarvelo_hidden_123_...".
    return "_tarvelo_hidden_" + std::to_string(id) + "_";
}

// A name for a sway command: quoted, with quotes and backslashes escaped.
std::string swayString(const std::string& s) {
    // Example: the workspace name 2 "web" becomes "2 \"web\"", so spaces and quotes cannot end the
    // argument early.
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// The views of sway's tree, the most recently focused first at every level,
// which is the stacking order of a tiling desktop.
void collectViews(const nlohmann::json& node, const std::string& workspace, bool scratch,
                  bool floating, std::vector<SwayView>& out) {
    if (!node.is_object())
        return;
    const std::string type = node.value("type", std::string{});
    std::string ws = workspace;
    // A workspace node sets the workspace name for every view below it. sway's scratchpad is the
    // workspace __i3_scratch, and once scratch is true it stays true for the whole subtree.
    if (type == "workspace") {
        ws = node.value("name", std::string{});
        scratch = scratch || ws == "__i3_scratch";
    }
    // A con or floating_con with a numeric pid is a window. Split containers and workspaces have
    // no pid; they only pass their flags down to their children.
    const bool isView = (type == "con" || type == "floating_con") && node.contains("pid") &&
                        node["pid"].is_number();
    if (isView) {
        SwayView v;
        v.id = node.value("id", WindowId{0});
        // A view without a string app_id takes the class from window_properties instead; when it
        // has neither, appId stays empty.
        if (node.contains("app_id") && node["app_id"].is_string()) {
            v.appId = node["app_id"].get<std::string>();
        } else if (node.contains("window_properties") && node["window_properties"].is_object()) {
            v.appId = node["window_properties"].value("class", std::string{});
        }
        if (node.contains("name") && node["name"].is_string())
            v.title = node["name"].get<std::string>();
        v.pid = node["pid"].get<std::uint32_t>();
        // Floating is inherited, so a con inside a floating container counts as floating too.
        v.floating = floating || type == "floating_con";
        v.sticky = node.value("sticky", false);
        v.inScratchpad = scratch;
        v.workspace = ws;
        if (node.contains("marks") && node["marks"].is_array())
            for (const auto& m : node["marks"])
                if (m.is_string())
                    v.marks.push_back(m.get<std::string>());
        out.push_back(std::move(v));
    }
    // Children in focus order: "focus" lists the ids, most recent first.
    std::vector<const nlohmann::json*> children;
    std::vector<bool> childFloating;
    // Tiled children go first and floating ones after; the focus sort below reorders them.
    for (const char* list : {"nodes", "floating_nodes"}) {
        if (!node.contains(list) || !node[list].is_array())
            continue;
        for (const auto& c : node[list]) {
            children.push_back(&c);
            childFloating.push_back(std::strcmp(list, "floating_nodes") == 0);
        }
    }
    std::vector<std::size_t> order(children.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    if (node.contains("focus") && node["focus"].is_array()) {
        const auto& focus = node["focus"];
        // A child's place is its position in the focus list. A child not listed gets focus.size(),
        // which puts it after every listed one.
        auto place = [&](std::size_t i) {
            const auto id = children[i]->value("id", WindowId{0});
            for (std::size_t k = 0; k < focus.size(); ++k)
                if (focus[k].is_number() && focus[k].get<WindowId>() == id)
                    return k;
            return focus.size();
        };
        // Because the sort is stable, children with the same place (for example, two that are not
        // listed) keep their tiled-before-floating and document order.
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return place(a) < place(b); });
    }
    for (std::size_t i : order)
        collectViews(*children[i], ws, scratch, floating || childFloating[i], out);
}

}  // namespace

struct WlrootsWindowSystem::Impl {
    // One announced handle. Its fields come from protocol events, and the pending values are
    // applied together at done.
    struct Toplevel {
        Impl* owner = nullptr;
        zwlr_foreign_toplevel_handle_v1* handle = nullptr;
        // serial counts announcements from 1. rank starts equal to it, and open rewrites it for
        // the toplevels that already existed at startup.
        std::uint64_t serial = 0;  // order of announcement
        std::uint64_t rank = 0;    // order of creation in the compositor
        std::string title, appId;
        std::string pendingTitle, pendingAppId;
        bool titlePending = false, appIdPending = false;
        std::vector<std::uint32_t> pendingState;
        bool statePending = false;
        bool minimised = false, maximised = false, activated = false;
        zwlr_foreign_toplevel_handle_v1* parent = nullptr;
        // Until its first done event, lookup, listing and matching all skip the toplevel.
        bool ready = false;  // its first batch is complete
        bool closed = false;
        WindowId conId = 0;  // sway's id, once matched
    };

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager = nullptr;
    // managerName stays 0 until the foreign-toplevel manager global is announced; managerVersion
    // is capped at 3 in global.
    std::uint32_t managerName = 0, managerVersion = 0, seatName = 0;
    std::vector<std::unique_ptr<Toplevel>> toplevels;
    std::uint64_t nextSerial = 1;
    // Set once a round trip fails or the display reports an error, and never cleared.
    bool lost = false;

    std::unique_ptr<SwayIpc> sway;
    bool swayDesktop = false;     // sway, whether its IPC is at hand or not
    // readTree refills this on every refresh with sway, so pointers from viewOf are valid only
    // until the next refresh.
    std::vector<SwayView> views;  // sway's tree at the last look

    // The windows hidden here by minimising them, and whether they were
    // minimised already, to undo exactly that (sway keeps its own, see
    // hiddenMarkPrefix).
    std::map<WindowId, bool> hidden;

    bool revealBound = false;
    // takeBindings sets this when the reveal nop arrives; takeRevealKeyPress clears it.
    bool revealPressed = false;

    ~Impl() {
        // Removes the reveal binding from sway, so it does not stay bound after this object goes.
        if (revealBound && sway)
            sway->run(std::string("unbindsym ") + kRevealBinding);
        // Handles are destroyed, then the manager is stopped and the seat and registry released;
        // the final flush sends these requests before disconnecting.
        for (auto& t : toplevels)
            if (t->handle)
                zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
        if (manager)
            zwlr_foreign_toplevel_manager_v1_stop(manager);
        if (seat)
            wl_seat_destroy(seat);
        if (registry)
            wl_registry_destroy(registry);
        if (display) {
            wl_display_flush(display);
            wl_display_disconnect(display);
        }
    }

    // --- the protocol's events ------------------------------------------------

    static void global(void* data, wl_registry* r, std::uint32_t name, const char* interface,
                       std::uint32_t version) {
        auto* self = static_cast<Impl*>(data);
        if (std::strcmp(interface, zwlr_foreign_toplevel_manager_v1_interface.name) == 0) {
            self->managerName = name;
            // The manager is bound later, in open, at this version, which is never above 3. Only
            // the first seat announced is bound, at once, at version 1; bringToTop needs it for
            // activate.
            self->managerVersion = std::min<std::uint32_t>(version, 3);
        } else if (std::strcmp(interface, wl_seat_interface.name) == 0 && !self->seat) {
            self->seatName = name;
            self->seat = static_cast<wl_seat*>(wl_registry_bind(r, name, &wl_seat_interface, 1));
        }
    }
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static constexpr wl_registry_listener kRegistry = {global, globalRemove};

    static void onTitle(void* data, zwlr_foreign_toplevel_handle_v1*, const char* title) {
        auto* t = static_cast<Toplevel*>(data);
        // Title and app id wait in pending fields until done, so each batch is seen whole; a null
        // string becomes empty.
        t->pendingTitle = title ? title : "";
        t->titlePending = true;
    }
    static void onAppId(void* data, zwlr_foreign_toplevel_handle_v1*, const char* appId) {
        auto* t = static_cast<Toplevel*>(data);
        t->pendingAppId = appId ? appId : "";
        t->appIdPending = true;
    }
    static void onOutputEnter(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void onOutputLeave(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void onState(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* state) {
        auto* t = static_cast<Toplevel*>(data);
        // The state arrives as an array of uint32 values. At done the whole set replaces the old
        // one, so any flag missing from the array turns off.
        t->pendingState.clear();
        const auto* values = static_cast<const std::uint32_t*>(state->data);
        for (std::size_t i = 0; i < state->size / sizeof(std::uint32_t); ++i)
            t->pendingState.push_back(values[i]);
        t->statePending = true;
    }
    static void onDone(void* data, zwlr_foreign_toplevel_handle_v1*) {
        auto* t = static_cast<Toplevel*>(data);
        // Only the fields sent in this batch change. For example, a batch holding just a new title
        // keeps appId and the state flags.
        if (t->titlePending)
            t->title = std::exchange(t->pendingTitle, {});
        if (t->appIdPending)
            t->appId = std::exchange(t->pendingAppId, {});
        if (t->statePending) {
            auto has = [&](std::uint32_t s) {
                return std::count(t->pendingState.begin(), t->pendingState.end(), s) > 0;
            };
            t->minimised = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MINIMIZED);
            t->maximised = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_MAXIMIZED);
            t->activated = has(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED);
        }
        t->titlePending = t->appIdPending = t->statePending = false;
        t->ready = true;
    }
    static void onClosed(void* data, zwlr_foreign_toplevel_handle_v1* handle) {
        auto* t = static_cast<Toplevel*>(data);
        // The handle is destroyed at once. The Toplevel stays, marked closed, until dropClosed
        // removes it at the end of the next roundtrip or pump.
        t->closed = true;
        zwlr_foreign_toplevel_handle_v1_destroy(handle);
        t->handle = nullptr;
    }
    static void onParent(void* data, zwlr_foreign_toplevel_handle_v1*,
                         zwlr_foreign_toplevel_handle_v1* parent) {
        // showOwnedPopups follows these parent handles to find a window's popups.
        static_cast<Toplevel*>(data)->parent = parent;
    }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener kHandle = {
        onTitle, onAppId, onOutputEnter, onOutputLeave, onState, onDone, onClosed, onParent};

    static void onToplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                           zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<Impl*>(data);
        auto t = std::make_unique<Toplevel>();
        t->owner = self;
        t->handle = handle;
        t->serial = self->nextSerial++;
        t->rank = t->serial;
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &kHandle, t.get());
        // The vector owns each Toplevel; the listener's data pointer refers to it until dropClosed
        // erases it.
        self->toplevels.push_back(std::move(t));
    }
    static void onFinished(void* data, zwlr_foreign_toplevel_manager_v1* m) {
        auto* self = static_cast<Impl*>(data);
        // After finished, no more toplevels come. Setting manager to null makes the destructor
        // skip stop.
        zwlr_foreign_toplevel_manager_v1_destroy(m);
        self->manager = nullptr;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener kManager = {onToplevel, onFinished};

    // --- the connection -------------------------------------------------------

    bool broken() {
        // Once loss is seen it stays: every later roundtrip, pump and flush does nothing.
        lost = lost || !display || wl_display_get_error(display) != 0;
        return lost;
    }

    // Everything the compositor has sent so far, and what it sends in answer
    // to a round trip: the state as it is now.
    void roundtrip() {
        if (broken())
            return;
        if (wl_display_roundtrip(display) < 0)
            lost = true;
        // Closed toplevels are removed only here and in pump, after dispatching, so no callback
        // still running is handed an erased Toplevel.
        dropClosed();
    }

    // What has come, without waiting.
    void pump() {
        if (broken())
            return;
        // prepare_read fails while events are still queued; those have to be dispatched before the
        // socket may be read.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Sends any requests queued by earlier calls before looking for replies.
        wl_display_flush(display);
        pollfd p{wl_display_get_fd(display), POLLIN, 0};
        // With a zero timeout only what is already waiting is read; when nothing is there, the
        // prepared read has to be cancelled.
        if (::poll(&p, 1, 0) > 0) {
            if (wl_display_read_events(display) < 0)
                lost = true;
        } else {
            wl_display_cancel_read(display);
        }
        // Runs the callbacks for the events just read.
        wl_display_dispatch_pending(display);
        dropClosed();
    }

    void flush() {
        if (!broken())
            wl_display_flush(display);
    }

    void dropClosed() {
        toplevels.erase(std::remove_if(toplevels.begin(), toplevels.end(),
                                       [](const auto& t) { return t->closed; }),
                        toplevels.end());
    }

    // --- sway -----------------------------------------------------------------

    bool withSway() const { return sway && sway->connected(); }

    void readTree() {
        views.clear();
        // A failed request leaves views empty, so matching finds nothing and lookups by con_id
        // fail until a later refresh succeeds.
        const auto reply = sway->request(SwayIpc::GetTree);
        if (!reply)
            return;
        const auto tree = nlohmann::json::parse(*reply, nullptr, false);
        // The root starts with no workspace, and as neither scratch nor floating.
        collectViews(tree, {}, false, false, views);
    }

    // Gives each handle not matched yet its view: the same app id and title,
    // the oldest handle to the oldest view (con_ids grow with creation).
    void matchViews() {
        // con_ids already taken are skipped, so two handles never share one view.
        std::unordered_set<WindowId> claimed;
        for (const auto& t : toplevels)
            if (t->conId)
                claimed.insert(t->conId);
        // Only ready, unmatched handles are considered, oldest first by rank.
        std::vector<Toplevel*> open;
        for (const auto& t : toplevels)
            if (t->ready && t->conId == 0)
                open.push_back(t.get());
        std::sort(open.begin(), open.end(), [](auto* a, auto* b) { return a->rank < b->rank; });
        // With byTitle, the lowest con_id among the unclaimed views with the same app id and title
        // wins. Without it, a view is taken only when it is the single unclaimed view with that
        // app id. Example: handles foot/"~" of rank 1 and 2, and views foot/"~" 7 and 9, give the
        // older handle 7 and the newer one 9.
        auto pick = [&](Toplevel* t, bool byTitle) -> const SwayView* {
            const SwayView* best = nullptr;
            int count = 0;
            for (const auto& v : views) {
                if (claimed.count(v.id) || v.appId != t->appId || (byTitle && v.title != t->title))
                    continue;
                ++count;
                if (!best || v.id < best->id)
                    best = &v;
            }
            return byTitle || count == 1 ? best : nullptr;
        };
        // All handles are tried by title first; then those still unmatched get the app-id-only
        // pass, for instance one whose title changed between the protocol event and the tree read.
        for (bool byTitle : {true, false}) {
            for (Toplevel* t : open) {
                if (t->conId)
                    continue;
                if (const SwayView* v = pick(t, byTitle)) {
                    t->conId = v->id;
                    claimed.insert(v->id);
                }
            }
        }
    }

    const SwayView* viewOf(WindowId conId) const {
        for (const auto& v : views)
            if (v.id == conId)
                return &v;
        return nullptr;
    }

    // Compositor events come first, then sway's tree and the matching, so matching sees the titles
    // just received.
    void refresh() {
        roundtrip();
        if (withSway()) {
            readTree();
            matchViews();
        }
    }

    // --- windows ----------------------------------------------------------------

    WindowId idOf(const Toplevel& t) const {
        // With sway, an unmatched toplevel has id 0 and cannot be found or commanded. Without
        // sway, serial ids start over with each connection, which is why capabilities sets
        // stableIds to false.
        return withSway() ? t.conId : static_cast<WindowId>(t.serial);
    }

    Toplevel* find(WindowId id) {
        // Id 0 never names a window, which keeps unmatched toplevels out of reach.
        if (id == 0)
            return nullptr;
        for (auto& t : toplevels)
            if (t->ready && !t->closed && idOf(*t) == id)
                return t.get();
        return nullptr;
    }

    WindowInfo info(const Toplevel& t) const {
        WindowInfo w;
        w.id = idOf(t);
        w.className = t.appId;
        w.title = t.title;
        w.minimised = t.minimised;
        w.maximised = t.maximised;
        w.visible = true;
        if (const SwayView* v = withSway() ? viewOf(t.conId) : nullptr) {
            // Under sway a window is visible unless it is in the scratchpad; minimised and
            // maximised still come from the protocol.
            w.visible = !v->inScratchpad;
            w.pid = v->pid;
            // Hidden by Tarvelo, in this run or an earlier one: sway keeps the mark.
            w.heldHidden = v->inScratchpad && hasHiddenMark(*v, w.id);
        } else if (hidden.count(w.id) && t.minimised) {
            w.visible = false;  // hidden here by minimising it
        }
        return w;
    }

    std::vector<WindowInfo> list() {
        std::vector<WindowInfo> out;
        if (withSway()) {
            // sway's order: the shown windows by focus, then the scratchpad.
            for (bool scratch : {false, true})
                for (const auto& v : views)
                    if (v.inScratchpad == scratch)
                        for (const auto& t : toplevels)
                            if (t->ready && t->conId == v.id)
                                out.push_back(info(*t));
            return out;
        }
        for (const auto& t : toplevels)
            if (t->ready)
                out.push_back(info(*t));
        // Without sway the order is the order of announcement, with the hidden windows moved after
        // the visible ones, each group keeping its order.
        std::stable_partition(out.begin(), out.end(), [](const auto& w) { return w.visible; });
        return out;
    }

    void hide(WindowId id) {
        Toplevel* t = find(id);
        if (!t)
            return;
        if (withSway()) {
            const SwayView* v = viewOf(t->conId);
            // A view already in the scratchpad is left alone: it is neither marked nor moved
            // again.
            if (!v || v->inScratchpad)
                return;
            // Example: floating con 42 on workspace 3 gets the mark "_tarvelo_hidden_42_f_3".
            const std::string mark =
                hiddenMarkPrefix(id) + (v->floating ? "f_" : "t_") + v->workspace;
            // mark --add keeps the view's other marks. Both commands act on the same con in one
            // request.
            sway->run("[con_id=" + std::to_string(id) + "] mark --add " + swayString(mark) +
                      ", move scratchpad");
            return;
        }
        // A second hide keeps the first record, so the earlier minimised state is not overwritten
        // with true.
        if (hidden.count(id))
            return;
        // Records whether the window was minimised already, so show leaves a window minimised by
        // the user still minimised.
        hidden[id] = t->minimised;
        if (!t->minimised && t->handle)
            zwlr_foreign_toplevel_handle_v1_set_minimized(t->handle);
        flush();
    }

    void show(WindowId id) {
        Toplevel* t = find(id);
        const auto h = hidden.find(id);
        // When the window has gone, its record goes with it.
        if (!t) {
            if (h != hidden.end())
                hidden.erase(h);
            return;
        }
        if (withSway()) {
            const SwayView* v = viewOf(t->conId);
            // Only a view in the scratchpad is shown. scratchpad show brings it back floating; the
            // commands added below restore the layout and workspace the mark records.
            if (!v || !v->inScratchpad)
                return;
            std::string command = "[con_id=" + std::to_string(id) + "] scratchpad show";
            const std::string prefix = hiddenMarkPrefix(id);
            for (const auto& m : v->marks) {
                // A mark needs at least the prefix plus the kind letter and its "_". Only the
                // first mark that matches is used.
                if (!m.starts_with(prefix) || m.size() < prefix.size() + 2)
                    continue;
                // Back as it was: tiled, on its own workspace.
                if (m[prefix.size()] == 't')
                    command += ", floating disable";
                // The workspace is everything after the kind letter and its "_", so names that
                // contain underscores survive: "_tarvelo_hidden_42_t_web_2" gives "web_2".
                const std::string workspace = m.substr(prefix.size() + 2);
                // An empty name, or the scratchpad's own, is skipped; the window then stays where
                // scratchpad show put it.
                if (!workspace.empty() && workspace != "__i3_scratch")
                    command += ", move container to workspace " + swayString(workspace);
                // Removing the mark means the window no longer counts as held hidden.
                command += ", unmark " + swayString(m);
                break;
            }
            // Without a matching mark (the window was not hidden by Tarvelo), only scratchpad show
            // runs.
            sway->run(command);
            return;
        }
        if (h == hidden.end())
            return;
        // Unminimised only when it was not minimised before the hide.
        if (!h->second && t->handle)
            zwlr_foreign_toplevel_handle_v1_unset_minimized(t->handle);
        hidden.erase(h);
        flush();
    }

    static bool hasHiddenMark(const SwayView& v, WindowId id) {
        return std::any_of(v.marks.begin(), v.marks.end(), [&](const std::string& m) {
            // Matches on the prefix alone, whatever kind and workspace follow it.
            return m.starts_with(hiddenMarkPrefix(id));
        });
    }

    // Hidden by Tarvelo (not by the user or its program).
    bool hiddenHere(WindowId id) {
        // Without sway only this process's own records count, so windows hidden by an earlier run
        // are not seen as hidden here.
        if (!withSway())
            return hidden.count(id) > 0;
        const Toplevel* t = find(id);
        const SwayView* v = t ? viewOf(t->conId) : nullptr;
        return v && hasHiddenMark(*v, id);
    }

    void takeBindings() {
        if (!withSway())
            return;
        // Commands of other bindings are ignored. Several presses since the last call set the flag
        // only once.
        for (const auto& c : sway->takeBindingCommands())
            if (c == kRevealCommand)
                revealPressed = true;
    }
};

std::unique_ptr<WlrootsWindowSystem> WlrootsWindowSystem::open(const std::string& swaySocket,
                                                               std::string& why) {
    // On every early return below, the Impl's destructor releases whatever was opened so far.
    auto d = std::make_unique<Impl>();
    d->display = wl_display_connect(nullptr);
    if (!d->display) {
        why = "cannot connect to the Wayland compositor ($WAYLAND_DISPLAY)";
        return nullptr;
    }
    d->registry = wl_display_get_registry(d->display);
    wl_registry_add_listener(d->registry, &Impl::kRegistry, d.get());
    // This round trip delivers the registry's globals, so managerName and the seat are known after
    // it.
    if (wl_display_roundtrip(d->display) < 0) {
        why = "the Wayland compositor did not answer";
        return nullptr;
    }
    // Still 0 when the compositor did not announce the manager global.
    if (d->managerName == 0) {
        why = "the Wayland compositor does not offer zwlr_foreign_toplevel_manager_v1";
        return nullptr;
    }
    d->manager = static_cast<zwlr_foreign_toplevel_manager_v1*>(
        wl_registry_bind(d->registry, d->managerName, &zwlr_foreign_toplevel_manager_v1_interface,
                         d->managerVersion));
    zwlr_foreign_toplevel_manager_v1_add_listener(d->manager, &Impl::kManager, d.get());
    // The toplevels that exist come first, then a batch of events for each.
    wl_display_roundtrip(d->display);
    // The first trip brings the manager's toplevel events; the second brings each new handle's
    // title, app_id, state and done.
    wl_display_roundtrip(d->display);
    // wlroots announces the toplevels that exist from the newest to the
    // oldest; the ones created later come in the order of creation.
    const std::uint64_t first = d->nextSerial - 1;
    // Reverses the startup ranks. With three toplevels announced as serials 1, 2 and 3, first is 3
    // and the ranks become 3, 2 and 1, so the oldest gets the lowest. Later toplevels get serials
    // 4, 5, ..., which already follow creation order.
    for (auto& t : d->toplevels)
        t->rank = first + 1 - t->serial;

    const char* desktopNames = std::getenv("XDG_CURRENT_DESKTOP");
    // A sway socket path, or "sway" anywhere in XDG_CURRENT_DESKTOP, marks a sway desktop even
    // when its IPC cannot be reached.
    d->swayDesktop =
        !swaySocket.empty() ||
        (desktopNames && std::string_view(desktopNames).find("sway") != std::string_view::npos);
    if (!swaySocket.empty()) {
        auto ipc = std::make_unique<SwayIpc>(swaySocket);
        if (ipc->connect()) {
            // A failed subscription is not fatal; the IPC is kept all the same.
            ipc->subscribeBindings();
            d->sway = std::move(ipc);
        }
    }
    // Matches the handles to sway's views before the first call from outside.
    d->refresh();
    return std::unique_ptr<WlrootsWindowSystem>(new WlrootsWindowSystem(std::move(d)));
}

WlrootsWindowSystem::WlrootsWindowSystem(std::unique_ptr<Impl> impl) : d_(std::move(impl)) {}

WlrootsWindowSystem::~WlrootsWindowSystem() = default;

std::vector<WindowInfo> WlrootsWindowSystem::topLevelWindows() {
    // Each listing costs a Wayland round trip and, with sway, a GET_TREE request.
    d_->refresh();
    return d_->list();
}

std::optional<WindowInfo> WlrootsWindowSystem::window(WindowId id) {
    d_->refresh();
    if (const auto* t = d_->find(id))
        return d_->info(*t);
    return std::nullopt;
}

bool WlrootsWindowSystem::isVisible(WindowId id) {
    // Goes through window(), so it gets a refresh of its own.
    const auto w = window(id);
    return w && w->visible;
}

bool WlrootsWindowSystem::isMinimised(WindowId id) {
    const auto w = window(id);
    return w && w->minimised;
}

void WlrootsWindowSystem::sendSystemCommand(WindowId id, SystemCommand command) {
    d_->refresh();
    auto* t = d_->find(id);
    // A closed toplevel has no handle, so nothing is sent for it.
    if (!t || !t->handle)
        return;
    switch (command) {
        case SystemCommand::Minimize:
            zwlr_foreign_toplevel_handle_v1_set_minimized(t->handle);
            break;
        case SystemCommand::Maximize:
            zwlr_foreign_toplevel_handle_v1_set_maximized(t->handle);
            break;
        case SystemCommand::Restore:
            // A minimised window is unminimised; only one that is not minimised gets unmaximised.
            // capabilities reports that sway ignores all three commands.
            if (t->minimised)
                zwlr_foreign_toplevel_handle_v1_unset_minimized(t->handle);
            else
                zwlr_foreign_toplevel_handle_v1_unset_maximized(t->handle);
            break;
    }
    // The requests are flushed, not waited for; a later refresh sees what came of them.
    d_->flush();
}

void WlrootsWindowSystem::setHidden(WindowId id, bool hide) {
    d_->refresh();
    // The refresh before hide or show lets find and viewOf see the current state.
    hide ? d_->hide(id) : d_->show(id);
}

void WlrootsWindowSystem::close(WindowId id) {
    d_->refresh();
    if (auto* t = d_->find(id); t && t->handle) {
        zwlr_foreign_toplevel_handle_v1_close(t->handle);
        d_->flush();
    }
}

void WlrootsWindowSystem::bringToTop(WindowId id) {
    d_->refresh();
    if (auto* t = d_->find(id); t && t->handle && d_->seat) {
        zwlr_foreign_toplevel_handle_v1_activate(t->handle, d_->seat);
        d_->flush();
    }
}

void WlrootsWindowSystem::setTopmost(WindowId, bool) {
    // The protocol has no such request; capabilities() says so.
}

void WlrootsWindowSystem::showOwnedPopups(WindowId id, bool show) {
    // When the desktop cannot hide (sway without its IPC), the popups are left as they are.
    if (!capabilities().can(Capability::Hide))
        return;
    d_->refresh();
    const auto* owner = d_->find(id);
    if (!owner)
        return;
    // The toplevels whose parent, or parent's parent..., is the window.
    std::unordered_set<const zwlr_foreign_toplevel_handle_v1*> family{owner->handle};
    std::vector<WindowId> popups;
    // Repeats until a pass adds nothing, so a grandchild listed before its parent is found on a
    // later pass.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& t : d_->toplevels) {
            if (t->ready && t->parent && family.count(t->parent) && !family.count(t->handle)) {
                family.insert(t->handle);
                // Under sway an unmatched popup has id 0, and hide and show find nothing for it.
                popups.push_back(d_->idOf(*t));
                grew = true;
            }
        }
    }
    for (WindowId p : popups) {
        // Show brings back only the popups hidden by Tarvelo, not those the user hid.
        if (!show)
            d_->hide(p);
        else if (d_->hiddenHere(p))
            d_->show(p);
    }
}

WindowId WlrootsWindowSystem::findWindow(std::string_view className,
                                         std::optional<std::string_view> title) {
    // Returns the first match in listing order, which under sway is the most recently focused.
    for (const auto& w : topLevelWindows())
        if (w.className == className && (!title || w.title == *title))
            return w.id;
    return 0;
}

std::vector<WindowInfo> WlrootsWindowSystem::windowsOfProcess(std::uint32_t pid) {
    // A pid of 0 means unknown, so nothing is searched for it.
    if (pid == 0)
        return {};
    const auto tree = processTree(pid);
    std::vector<WindowInfo> out;
    // Without sway, info leaves pid at 0, so this finds no windows.
    for (auto& w : topLevelWindows())
        if (w.visible && w.pid != 0 && tree.count(w.pid))
            out.push_back(std::move(w));
    return out;
}

bool WlrootsWindowSystem::keysDown(std::span<const Key>) {
    // A Wayland client sees no keyboard but its own; the key is heard through
    // the compositor's binding instead.
    return false;
}

void WlrootsWindowSystem::grabRevealKey(bool on) {
    // Without sway nothing is bound; asking for the state already in place does nothing.
    if (!d_->withSway() || on == d_->revealBound)
        return;
    if (on) {
        d_->sway->takeBindingCommands();  // nothing pressed before counts
        // The reveal binding counts as bound only when sway reports success, so after a failure a
        // later call tries again.
        d_->revealBound = d_->sway->run(std::string("bindsym --no-warn ") + kRevealBinding + " " +
                                        kRevealCommand);
    } else {
        // The unbind result is not checked; the flag is cleared either way.
        d_->sway->run(std::string("unbindsym ") + kRevealBinding);
        d_->revealBound = false;
    }
}

bool WlrootsWindowSystem::takeRevealKeyPress() {
    // Reads the binding events already waiting, then reports the flag and clears it, so each press
    // is reported once.
    d_->takeBindings();
    return std::exchange(d_->revealPressed, false);
}

bool WlrootsWindowSystem::keepOwnWindowAbove(std::uint32_t pid, std::string_view title) {
    if (!d_->withSway())
        return true;  // nothing more to ask of the compositor
    d_->refresh();
    bool found = false;
    for (const auto& v : d_->views) {
        // Matches on pid and exact title and skips views in the scratchpad; every matching view is
        // made floating and sticky.
        if (v.pid != pid || v.title != title || v.inScratchpad)
            continue;
        found = true;
        // Tiled, the narrow bar would fill half the screen; floating, it
        // stays above the tiled windows, and sticky, on every workspace.
        if (!v.floating || !v.sticky)
            d_->sway->run("[con_id=" + std::to_string(v.id) + "] floating enable, sticky enable");
    }
    // False while no view matches yet, so the caller can ask again later.
    return found;
}

bool WlrootsWindowSystem::connectionLost() const {
    // The same test as broken(), made without setting lost, since this method is const.
    return d_->lost || !d_->display || wl_display_get_error(d_->display) != 0;
}

std::string WlrootsWindowSystem::desktop() const {
    // "sway" when that was found at open; otherwise whatever the environment names, which may be
    // empty.
    if (d_->swayDesktop)
        return "sway";
    const char* names = std::getenv("XDG_CURRENT_DESKTOP");
    return names ? names : "";
}

Capabilities WlrootsWindowSystem::capabilities() const {
    Capabilities c;
    // The foreign-toplevel protocol has no request to keep a window above others, whatever the
    // compositor.
    c.lack(Capability::KeepOnTop, Missing::NotOffered);
    if (d_->swayDesktop) {
        // sway has no minimised or maximised windows: it ignores these.
        c.lack(Capability::Minimise, Missing::Ignored);
        c.lack(Capability::Maximise, Missing::Ignored);
        c.lack(Capability::Restore, Missing::Ignored);
    }
    // With the IPC, every other ability is at hand and hiding uses the scratchpad.
    if (d_->withSway()) {
        c.hide = HideMethod::Scratchpad;
        return c;
    }
    // Serial ids start over with each connection.
    c.stableIds = false;
    // On sway these abilities come with its IPC; other compositors offer no way to get them.
    const Missing viaIpc = d_->swayDesktop ? Missing::NeedsIpc : Missing::NotOffered;
    c.lack(Capability::RevealKey, viaIpc);
    c.lack(Capability::Stacking, viaIpc);
    c.lack(Capability::ProcessIds, viaIpc);
    if (d_->swayDesktop) {
        // Without minimise there is nothing to hide with.
        c.hide = HideMethod::None;
        c.lack(Capability::Hide, Missing::NeedsIpc);
        c.lack(Capability::Show, Missing::NeedsIpc);
    } else {
        // Other wlroots compositors hide by minimising.
        c.hide = HideMethod::Minimise;
    }
    return c;
}

std::vector<int> WlrootsWindowSystem::eventDescriptors() {
    std::vector<int> fds;
    // The Wayland socket comes first, then sway's event socket once subscribed.
    if (d_->display)
        fds.push_back(wl_display_get_fd(d_->display));
    if (d_->withSway() && d_->sway->eventDescriptor() >= 0)
        fds.push_back(d_->sway->eventDescriptor());
    return fds;
}

void WlrootsWindowSystem::dispatchEvents() {
    // Reads the compositor's events without waiting, then sway's binding events.
    d_->pump();
    d_->takeBindings();
}

}  // namespace tarvelo::platform
