// A bookmark file exported by the real firefox-esr imports whole: every
// folder, link and description of the file, counted on its own, is in the
// tree, and the links keep their names, addresses and folders.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ImportTestTree.h"
#include "common/SafeFile.h"
#include "import/ImportarBookmarks.h"
#include "support/TempDir.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::TempDir;

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kDeadline = std::chrono::seconds(120);

// Polls until done() or the deadline; true when done.
bool pollFor(const std::function<bool()>& done) {
    const auto end = Clock::now() + kDeadline;
    while (Clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

std::string commandOutput(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The window id (hex) of a top-level window of pid, from the window manager's list.
std::string windowOf(pid_t pid) {
    const std::string list = commandOutput("wmctrl -l -p 2>/dev/null");
    std::size_t start = 0;
    while (start < list.size()) {
        const std::size_t end = list.find('\n', start);
        const std::string line = list.substr(start, end - start);
        char id[64] = {};
        int desktop = 0;
        long windowPid = 0;
        if (std::sscanf(line.c_str(), "%63s %d %ld", id, &desktop, &windowPid) == 3 &&
            windowPid == pid)
            return id;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

std::size_t countOf(const std::string& text, const std::string& needle) {
    std::size_t n = 0;
    for (auto p = text.find(needle); p != std::string::npos; p = text.find(needle, p + 1))
        ++n;
    return n;
}

struct SeedLink {
    const char* folder;  // immediate folder; nullptr: the menu itself
    const char* name;
    const char* address;
};

// The seed Firefox imports on its first start and writes back at exit, in
// its own form. Names and addresses as they should arrive in the tree.
const SeedLink kLinks[] = {
    {nullptr, "Menu link", "https://menu.example/"},
    {"Reading & Notes", "Tom & Jerry <classic>",
     "https://www.example.org/search?q=tom&jerry&lang=en"},
    {"Reading & Notes", "Plain", "https://plain.example/"},
    {"Inner \"quoted\"", "Café 'single' €", "https://inner.example/caf%C3%A9"},
    {"Work", "Bookmarklet", "javascript:void(document.title.length>3&&alert(1))"},
    {"Work", "Toolbar link", "https://toolbar.example/?a=1&b=2"},
    {"Unsorted here", "Unfiled link", "https://unfiled.example/"},
};

const char kSeed[] = R"html(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>
<DL><p>
    <DT><A HREF="https://menu.example/">Menu link</A>
    <DT><H3>Reading &amp; Notes</H3>
    <DD>Folder description
    <DL><p>
        <DT><A HREF="https://www.example.org/search?q=tom&amp;jerry&amp;lang=en">Tom &amp; Jerry &lt;classic&gt;</A>
        <DD>Cats &amp; mice
        <DT><A HREF="https://plain.example/">Plain</A>
        <DT><H3>Inner &quot;quoted&quot;</H3>
        <DL><p>
            <DT><A HREF="https://inner.example/caf%C3%A9">Caf&#233; &#39;single&#39; &#x20AC;</A>
        </DL><p>
        <DT><H3>Empty</H3>
        <DL><p>
        </DL><p>
    </DL><p>
    <DT><H3 PERSONAL_TOOLBAR_FOLDER="true">Bookmarks Toolbar</H3>
    <DL><p>
        <DT><H3>Work</H3>
        <DL><p>
            <DT><A HREF="javascript:void(document.title.length>3&&alert(1))">Bookmarklet</A>
            <DT><A HREF="https://toolbar.example/?a=1&amp;b=2">Toolbar link</A>
        </DL><p>
    </DL><p>
    <DT><H3 UNFILED_BOOKMARKS_FOLDER="true">Other Bookmarks</H3>
    <DL><p>
        <DT><H3>Unsorted here</H3>
        <DL><p>
            <DT><A HREF="https://unfiled.example/">Unfiled link</A>
        </DL><p>
    </DL><p>
</DL><p>
)html";

// Starts firefox-esr on a fresh profile that imports the seed and exports
// bookmarks.html at exit, closes its window once the import is done, and
// waits for it to end. Returns the exported file's text.
std::string exportThroughFirefox(const TempDir& dir) {
    const fs::path profile = dir / "profile";
    dir.write("profile/user.js",
              "user_pref(\"browser.bookmarks.autoExportHTML\", true);\n"
              "user_pref(\"browser.places.importBookmarksHTML\", true);\n"
              "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n"
              "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
              "user_pref(\"browser.startup.homepage_override.mstone\", \"ignore\");\n"
              "user_pref(\"app.update.enabled\", false);\n"
              // Nothing may ask before the window closes.
              "user_pref(\"browser.tabs.warnOnClose\", false);\n"
              "user_pref(\"browser.warnOnQuit\", false);\n"
              "user_pref(\"browser.aboutwelcome.enabled\", false);\n");
    dir.write("profile/bookmarks.html", kSeed);

    const std::string profileArg = profile.string();
    const std::string log = (dir / "firefox.log").string();
    std::vector<const char*> argv = {"firefox-esr",      "--no-remote", "--profile",
                                     profileArg.c_str(), "about:blank", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "firefox-esr", &actions, nullptr,
                                     const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        ADD_FAILURE() << "cannot start firefox-esr";
        return {};
    }
    int status = 0;
    bool ended = false;
    const auto hasEnded = [&] {
        if (!ended && ::waitpid(pid, &status, WNOHANG) == pid)
            ended = true;
        return ended;
    };
    // The import turns its own switch off when it is done.
    const bool imported = pollFor([&] {
        const auto prefs = readWholeFile(profile / "prefs.js");
        return hasEnded() ||
               (prefs &&
                prefs->find("\"browser.places.importBookmarksHTML\", false") != std::string::npos);
    });
    std::string window;
    if (imported && !ended)
        pollFor([&] { return hasEnded() || !(window = windowOf(pid)).empty(); });
    if (!window.empty())
        std::system(("wmctrl -i -c " + window).c_str());
    const bool closed = !window.empty() && pollFor(hasEnded);
    if (!hasEnded()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    EXPECT_TRUE(imported) << "firefox-esr did not import the seed; see " << log;
    EXPECT_FALSE(window.empty()) << "no firefox-esr window appeared";
    EXPECT_TRUE(closed) << "firefox-esr did not end after its window was closed";
    const auto exported = readWholeFile(profile / "bookmarks.html");
    return exported ? *exported : std::string();
}

TEST(FirefoxExport, ImportsEveryEntryOfTheFile) {
    TempDir dir;
    const std::string exported = exportThroughFirefox(dir);
    ASSERT_FALSE(exported.empty());
    // Firefox's own form, not the seed: it adds dates to every entry.
    ASSERT_NE(exported.find("ADD_DATE="), std::string::npos) << exported;

    TaskTree tree;
    addRootFolder(tree);
    const ImportResult r = ImportarBookmarks(tree, dir / "profile");
    ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
    EXPECT_EQ(r.bookmarkFile.filename(), "bookmarks.html");

    // Counted on the file itself, apart from the importer's line reading.
    const std::size_t folders = countOf(exported, "<DT><H3 ") + countOf(exported, "<DT><H3>");
    const std::size_t links = countOf(exported, "<DT><A HREF=");
    const std::size_t descriptions = countOf(exported, "<DD>");
    EXPECT_EQ(static_cast<std::size_t>(r.folders), folders);
    EXPECT_EQ(static_cast<std::size_t>(r.pages), links);
    EXPECT_GE(links, std::size(kLinks));

    std::size_t described = 0;
    std::map<std::string, NodeId> pageByName;
    tree.forEachInCollectionOrder([&](NodeId id) {
        const TaskNode& n = tree.node(id);
        if (id == tree.root() || id == r.root)
            return;
        if (n.isPage())
            pageByName[n.text] = id;
        const auto bar = n.tag.find('|');
        if (bar != std::string::npos && n.tag[bar + 1] != '|')
            ++described;
    });
    EXPECT_EQ(described, descriptions);

    for (const SeedLink& l : kLinks) {
        SCOPED_TRACE(l.name);
        const auto it = pageByName.find(l.name);
        ASSERT_NE(it, pageByName.end()) << exported;
        const TaskNode& page = tree.node(it->second);
        EXPECT_EQ(page.tag, std::string(l.address) + "|||||2");
        const TaskNode& parent = tree.node(page.parent);
        if (l.folder)
            EXPECT_EQ(parent.text, l.folder);
        else
            EXPECT_EQ(page.parent, r.root);
        // Every entry lies below the import root.
        NodeId up = page.parent;
        while (up != kNoNode && up != r.root)
            up = tree.node(up).parent;
        EXPECT_EQ(up, r.root);
    }
}

}  // namespace
