/*
 * Reads a Chromium-family "Bookmarks" JSON file into a ProfileBookmarks tree of indexed entries.
 * parseChromiumBookmarks adds a head folder at index 0, one folder for each known root, and lets
 * Reader walk the root's entries with a stack of its own, adding each entry and pushing its index
 * onto its parent's children. Anything not shaped as expected stops the whole read with an error
 * and no bookmarks; readChromiumBookmarks adds a bounded file read and puts the file's path before
 * parse errors.
 */
#include "import/ChromiumBookmarks.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdint>
#include <system_error>
#include <tuple>
#include <vector>

#include "common/SafeFile.h"

namespace tarvelo {
namespace {

using Json = nlohmann::json;

// Seconds from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kEpochOffset = 11644473600;
// A Bookmarks file of a million links is some hundred megabytes.
constexpr std::size_t kMaxFileSize = 512u * 1024 * 1024;
// Deeper than anyone files bookmarks; past it the file is taken as damaged.
constexpr std::size_t kMaxDepth = 1000;

// A time field: a decimal string of microseconds since 1601, "0" for none.
std::optional<std::time_t> chromiumTime(const Json& node, const char* name) {
    // Missing, non-string, partly numeric or zero fields give nothing. "13300000000000000" is
    // 13300000000 seconds after 1601; minus 11644473600 that is 1655526400 in Unix time, fractions
    // of a second dropped by the division.
    const auto it = node.find(name);
    if (it == node.end() || !it->is_string())
        return std::nullopt;
    const std::string& s = it->get_ref<const std::string&>();
    std::uint64_t us = 0;
    const auto [end, err] = std::from_chars(s.data(), s.data() + s.size(), us);
    if (err != std::errc() || end != s.data() + s.size() || us == 0)
        return std::nullopt;
    return static_cast<std::time_t>(static_cast<std::int64_t>(us / 1000000) - kEpochOffset);
}

// A missing or non-string field reads as empty instead of failing the read.
std::string stringField(const Json& node, const char* name) {
    const auto it = node.find(name);
    return it != node.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class Reader {
  public:
    explicit Reader(ProfileBookmarks& out) : out_(out) {}

    // Adds a folder's entries below parent; false when the file is not as
    // Chromium writes it.
    bool folder(const Json& node, std::size_t parent) {
        // Folders waiting for their entries, with their depth.
        std::vector<std::tuple<const Json*, std::size_t, std::size_t>> pending{{&node, parent, 0}};
        // A stack on the heap in place of recursion, so deep nesting does not use up the call
        // stack. Each folder's children list keeps file order, though nested entries are not
        // numbered in file order.
        while (!pending.empty()) {
            const auto [json, into, depth] = pending.back();
            pending.pop_back();
            const auto children = json->find("children");
            if (children == json->end() || !children->is_array())
                return fail("a folder without its \"children\" list");
            // A root is depth 0; any folder more than kMaxDepth levels below it fails the whole
            // read.
            if (depth > kMaxDepth)
                return fail("folders nested too deeply");
            for (const Json& child : *children) {
                if (!child.is_object())
                    return fail("an entry that is no object");
                const std::string type = stringField(child, "type");
                ProfileEntry e;
                e.name = stringField(child, "name");
                if (type == "url") {
                    e.address = stringField(child, "url");
                    // The time of last use is taken as the visit; the time added stands in when it
                    // is missing or zero.
                    e.lastVisit = chromiumTime(child, "date_last_used");
                    if (!e.lastVisit)
                        e.lastVisit = chromiumTime(child, "date_added");
                    const std::size_t i = out_.add(std::move(e));
                    out_.entries[into].children.push_back(i);
                } else if (type == "folder") {
                    e.folder = true;
                    const std::size_t i = out_.add(std::move(e));
                    out_.entries[into].children.push_back(i);
                    // child points into the parsed document, which parseChromiumBookmarks keeps
                    // for the whole read.
                    pending.emplace_back(&child, i, depth + 1);
                } else {
                    return fail("an entry of an unknown type");
                }
            }
        }
        return true;
    }

    const std::string& error() const { return error_; }

  private:
    bool fail(std::string what) {
        error_ = std::move(what);
        return false;
    }

    ProfileBookmarks& out_;
    std::string error_;
};

}  // namespace

ProfileRead parseChromiumBookmarks(std::string_view json) {
    ProfileRead read;
    // With exceptions off, bad JSON gives a discarded value instead of throwing.
    const Json doc = Json::parse(json.begin(), json.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        read.error = "the bookmarks file is no JSON document";
        return read;
    }
    const auto roots = doc.find("roots");
    if (roots == doc.end() || !roots->is_object()) {
        read.error = "the bookmarks file has no \"roots\"";
        return read;
    }
    ProfileBookmarks bookmarks;
    ProfileEntry head;
    head.folder = true;
    head.name = "Bookmarks";
    bookmarks.add(std::move(head));
    Reader reader(bookmarks);
    bool anyRoot = false;
    // Only these three roots are read, in this order; a missing one is skipped and any other key
    // under "roots" is ignored.
    for (const char* name : {"bookmark_bar", "other", "synced"}) {
        const auto root = roots->find(name);
        if (root == roots->end())
            continue;
        if (!root->is_object()) {
            read.error = std::string("the root \"") + name + "\" is no folder";
            return read;
        }
        anyRoot = true;
        ProfileEntry folder;
        folder.folder = true;
        folder.name = stringField(*root, "name");
        const std::size_t index = bookmarks.add(std::move(folder));
        // A failure in any root drops everything read so far; read.bookmarks stays empty.
        if (!reader.folder(*root, index)) {
            read.error = "the bookmarks file holds " + reader.error();
            return read;
        }
        // An empty root is left out, as the browser's own export leaves it.
        if (!bookmarks.entries[index].children.empty())
            bookmarks.entries[0].children.push_back(index);
    }
    // No known root at all fails, while roots that are all empty give a head folder with no
    // children.
    if (!anyRoot) {
        read.error = "the bookmarks file has none of the roots bookmark_bar, other, synced";
        return read;
    }
    read.bookmarks = std::move(bookmarks);
    return read;
}

ProfileRead readChromiumBookmarks(const std::filesystem::path& file) {
    const FileRead bytes = readRegularFile(file, kMaxFileSize);
    if (!bytes.bytes)
        return {std::nullopt, bytes.missing ? "cannot read " + file.string() : bytes.error};
    ProfileRead read = parseChromiumBookmarks(*bytes.bytes);
    // Parse errors carry no path, so it is put in front here.
    if (!read.error.empty())
        read.error = file.string() + ": " + read.error;
    return read;
}

}  // namespace tarvelo
