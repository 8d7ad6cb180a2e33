/*
 * Lists sway's client windows by running swaymsg get_tree and walking the JSON depth first. `walk`
 * passes down the name of the nearest workspace and whether an ancestor floats, and appends a
 * SwayWindow for each container that has a numeric pid. `swayWindow` lists everything again and
 * picks one window by id.
 */
#include "support/SwayTree.h"

#include <nlohmann/json.hpp>

#include "support/ShellCommand.h"

namespace tarvelo::test {

namespace {

void walk(const nlohmann::json& node, const std::string& workspace, bool floating,
          std::vector<SwayWindow>& out) {
    const std::string type = node.value("type", std::string{});
    // The workspace name changes only at workspace nodes, so each window gets the name of its
    // closest enclosing workspace.
    const std::string ws = type == "workspace" ? node.value("name", std::string{}) : workspace;
    // Split containers have no pid; they are walked through but not listed.
    if ((type == "con" || type == "floating_con") && node.contains("pid") &&
        node["pid"].is_number()) {
        SwayWindow w;
        w.id = node["id"].get<std::uint32_t>();
        // Uses the Wayland app_id when it is a string; otherwise the X11 class from
        // window_properties, or empty.
        if (node["app_id"].is_string())
            w.appId = node["app_id"].get<std::string>();
        else if (node.contains("window_properties"))
            w.appId = node["window_properties"].value("class", std::string{});
        w.title = node["name"].is_string() ? node["name"].get<std::string>() : "";
        w.pid = node["pid"].get<std::uint32_t>();
        w.workspace = ws;
        w.floating = floating || type == "floating_con";
        w.focused = node.value("focused", false);
        w.sticky = node.value("sticky", false);
        out.push_back(w);
    }
    // Children under `nodes` inherit the floating flag, while children under `floating_nodes`
    // always float.
    for (const auto& c : node.value("nodes", nlohmann::json::array()))
        walk(c, ws, floating, out);
    for (const auto& c : node.value("floating_nodes", nlohmann::json::array()))
        walk(c, ws, true, out);
}

}  // namespace

std::vector<SwayWindow> swayWindows() {
    const auto r = run("swaymsg -r -t get_tree 2>/dev/null");
    std::vector<SwayWindow> out;
    if (r.status != 0)
        return out;
    // With exceptions off, bad JSON parses to a discarded value, so malformed output gives an
    // empty list instead of throwing.
    const auto tree = nlohmann::json::parse(r.output, nullptr, false);
    if (!tree.is_discarded())
        walk(tree, {}, false, out);
    return out;
}

std::optional<SwayWindow> swayWindow(std::uint32_t id) {
    for (const auto& w : swayWindows())
        if (w.id == id)
            return w;
    return std::nullopt;
}

}  // namespace tarvelo::test
