/*
 * Keeps a window system in memory for tests. `windows_` holds the windows in stacking order, top
 * first. Each command method appends a FakeCommand to `commands_` and then changes the matching
 * window, so a later `topLevelWindows`, `window` or `isVisible` call sees the effect. The setup
 * methods (`addWindow`, `raise`, `setStackingOrder`, `setParentProcess`, `pressRevealKey`) change
 * the same state without recording anything. The reveal key works as a small state machine: a
 * press counts only while `grabRevealKey(true)` holds, and `takeRevealKeyPress` consumes it once.
 */
#include "support/FakeWindowSystem.h"

#include <algorithm>
#include <utility>

namespace tarvelo::platform {

// Builds the text that `commandLog` returns. The on/off word is added only for Topmost,
// OwnedPopups and GrabRevealKey, and GrabRevealKey leaves out the id; for example {Topmost, 5,
// true} gives "topmost 5 on".
std::string toString(const FakeCommand& c) {
    const std::string id = std::to_string(c.id);
    const char* onOff = c.on ? " on" : " off";
    switch (c.kind) {
        case FakeCommand::Kind::Minimize:
            return "minimize " + id;
        case FakeCommand::Kind::Maximize:
            return "maximize " + id;
        case FakeCommand::Kind::Restore:
            return "restore " + id;
        case FakeCommand::Kind::Hide:
            return "hide " + id;
        case FakeCommand::Kind::Show:
            return "show " + id;
        case FakeCommand::Kind::Close:
            return "close " + id;
        case FakeCommand::Kind::BringToTop:
            return "top " + id;
        case FakeCommand::Kind::Topmost:
            return "topmost " + id + onOff;
        case FakeCommand::Kind::OwnedPopups:
            return "popups " + id + onOff;
        case FakeCommand::Kind::GrabRevealKey:
            return std::string("grab") + onOff;
    }
    // Reached only for a kind value outside the enumerators, since every case returns.
    return "?";
}

void FakeWindowSystem::addWindow(FakeWindow window) {
    // Any window with the same id is removed first, which keeps ids unique: adding an existing id
    // replaces that window and puts it on top.
    removeWindow(window.id);
    windows_.insert(windows_.begin(), std::move(window));
}

// Going in reverse and inserting each window at the front leaves the first given on top: {A, B, C}
// adds C, then B above it, then A, giving A B C top first.
void FakeWindowSystem::addWindows(const std::vector<FakeWindow>& windows) {
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        addWindow(*it);
}

void FakeWindowSystem::removeWindow(WindowId id) {
    std::erase_if(windows_, [id](const FakeWindow& w) { return w.id == id; });
}

FakeWindow* FakeWindowSystem::find(WindowId id) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [id](const FakeWindow& w) { return w.id == id; });
    // The pointer points into `windows_` and is invalid after any later insert or erase there.
    return it == windows_.end() ? nullptr : &*it;
}

// Rotating [begin, it+1) moves the found window to the front and shifts the ones above it down by
// one, keeping their relative order. An unknown id changes nothing.
void FakeWindowSystem::raise(WindowId id) {
    auto it = std::find_if(windows_.begin(), windows_.end(),
                           [id](const FakeWindow& w) { return w.id == id; });
    if (it != windows_.end())
        std::rotate(windows_.begin(), it, it + 1);
}

// Raising from the last id to the first leaves the first one on top, because raise ignores unknown
// ids.
void FakeWindowSystem::setStackingOrder(const std::vector<WindowId>& topFirst) {
    for (auto it = topFirst.rbegin(); it != topFirst.rend(); ++it)
        raise(*it);
}

void FakeWindowSystem::setParentProcess(std::uint32_t child, std::uint32_t parent) {
    parentPid_[child] = parent;
}

// A press while the key is not grabbed is dropped, not kept for a later grab.
void FakeWindowSystem::pressRevealKey() {
    if (grabbed_)
        revealPressed_ = true;
}

std::vector<std::string> FakeWindowSystem::commandLog() const {
    std::vector<std::string> log;
    log.reserve(commands_.size());
    for (const auto& c : commands_)
        log.push_back(toString(c));
    return log;
}

// `heldHidden` is reported only while the window is also invisible, so a held window that is shown
// again reads as not held.
WindowInfo FakeWindowSystem::info(const FakeWindow& w) {
    return WindowInfo{w.id,  w.className,         w.title, w.visible, w.minimised,
                      w.pid, w.held && !w.visible};
}

// Every call counts in `listingCount`, including the calls made by `findWindow`.
std::vector<WindowInfo> FakeWindowSystem::topLevelWindows() {
    ++listings_;
    std::vector<WindowInfo> out;
    out.reserve(windows_.size());
    // Mapped windows in stacking order, then the withdrawn ones.
    for (const auto& w : windows_)
        if (w.visible)
            out.push_back(info(w));
    for (const auto& w : windows_)
        if (!w.visible)
            out.push_back(info(w));
    return out;
}

std::optional<WindowInfo> FakeWindowSystem::window(WindowId id) {
    if (const FakeWindow* w = find(id))
        return info(*w);
    return std::nullopt;
}

bool FakeWindowSystem::isVisible(WindowId id) {
    const FakeWindow* w = find(id);
    return w && w->visible;
}

bool FakeWindowSystem::isMinimised(WindowId id) {
    const FakeWindow* w = find(id);
    return w && w->minimised;
}

void FakeWindowSystem::record(FakeCommand::Kind kind, WindowId id, bool on) {
    commands_.push_back(FakeCommand{kind, id, on});
}

// The command is recorded even when no window has the id; only the state change depends on finding
// the window.
void FakeWindowSystem::sendSystemCommand(WindowId id, SystemCommand command) {
    FakeWindow* w = find(id);
    switch (command) {
        case SystemCommand::Minimize:
            record(FakeCommand::Kind::Minimize, id);
            if (w)
                w->minimised = true;
            break;
        case SystemCommand::Maximize:
            record(FakeCommand::Kind::Maximize, id);
            if (w)
                w->maximised = true;
            break;
        case SystemCommand::Restore:
            // An iconic window comes back as it was; a maximised one goes normal.
            record(FakeCommand::Kind::Restore, id);
            // A window that is both minimised and maximised stays maximised after the first
            // Restore; a second Restore clears that.
            if (w && w->minimised)
                w->minimised = false;
            else if (w)
                w->maximised = false;
            break;
    }
}

void FakeWindowSystem::setHidden(WindowId id, bool hide) {
    // Recorded before the lookup, so commands for unknown ids still appear in the log.
    record(hide ? FakeCommand::Kind::Hide : FakeCommand::Kind::Show, id);
    FakeWindow* w = find(id);
    if (!w)
        return;
    const bool wasVisible = w->visible;
    w->visible = !hide;
    // A window mapped again comes up on top.
    if (!hide && !wasVisible)
        raise(id);
}

void FakeWindowSystem::close(WindowId id) {
    record(FakeCommand::Kind::Close, id);
    // Without `setCloseRemoves(true)` the window stays listed, like a program that ignores the
    // close request.
    if (closeRemoves_)
        removeWindow(id);
}

void FakeWindowSystem::bringToTop(WindowId id) {
    record(FakeCommand::Kind::BringToTop, id);
    // A hidden window is not raised, but the command is still logged.
    if (isVisible(id))
        raise(id);
}

void FakeWindowSystem::setTopmost(WindowId id, bool on) {
    record(FakeCommand::Kind::Topmost, id, on);
    if (FakeWindow* w = find(id))
        w->topmost = on;
}

// Sets visibility on every window owned by `id`, directly or through a chain of owners, breadth
// first. `owners` serves both as the queue and as the visited list, so a cycle of owners ends, and
// `id` itself is never changed. For example, with 7 owned by 5 and 9 owned by 7, both 7 and 9
// change when `id` is 5.
void FakeWindowSystem::showOwnedPopups(WindowId id, bool show) {
    record(FakeCommand::Kind::OwnedPopups, id, show);
    // Popups of popups belong to the window too.
    std::vector<WindowId> owners{id};
    // The loop uses an index because `owners` grows while it runs.
    for (std::size_t i = 0; i < owners.size(); ++i) {
        for (auto& w : windows_) {
            if (w.owner == owners[i] && w.id != id &&
                std::find(owners.begin(), owners.end(), w.id) == owners.end()) {
                w.visible = show;
                owners.push_back(w.id);
            }
        }
    }
}

// Because it walks `topLevelWindows`, visible windows match before hidden ones, each group in
// stacking order. A missing title matches any title, and 0 means no match.
WindowId FakeWindowSystem::findWindow(std::string_view className,
                                      std::optional<std::string_view> title) {
    for (const auto& w : topLevelWindows())
        if (w.className == className && (!title || w.title == *title))
            return w.id;
    return 0;
}

// Follows `parentPid_` upward for at most 64 steps, so a cycle of parents ends with false. A
// process counts as its own descendant at depth 0.
bool FakeWindowSystem::descendsFrom(std::uint32_t pid, std::uint32_t ancestor) const {
    for (int depth = 0; depth < 64; ++depth) {
        if (pid == ancestor)
            return true;
        auto it = parentPid_.find(pid);
        if (it == parentPid_.end())
            return false;
        pid = it->second;
    }
    return false;
}

// Returns only visible windows with a nonzero pid, in stacking order.
std::vector<WindowInfo> FakeWindowSystem::windowsOfProcess(std::uint32_t pid) {
    std::vector<WindowInfo> out;
    for (const auto& w : windows_)
        if (w.visible && w.pid != 0 && descendsFrom(w.pid, pid))
            out.push_back(info(w));
    return out;
}

// True for an empty span, since `all_of` over nothing is true.
bool FakeWindowSystem::keysDown(std::span<const Key> keys) {
    return std::all_of(keys.begin(), keys.end(), [this](Key k) { return keysDown_.count(k) != 0; });
}

void FakeWindowSystem::grabRevealKey(bool on) {
    // Recorded with id 0. Releasing the grab also drops any pending press.
    record(FakeCommand::Kind::GrabRevealKey, 0, on);
    grabbed_ = on;
    if (!on)
        revealPressed_ = false;
}

// Returns the pending press and clears it, so each press is taken once.
bool FakeWindowSystem::takeRevealKeyPress() {
    return std::exchange(revealPressed_, false);
}

}  // namespace tarvelo::platform
