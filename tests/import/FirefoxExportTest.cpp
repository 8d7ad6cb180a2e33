// A bookmark file exported by the real firefox-esr imports whole: every
// folder, link and description of the file, counted on its own, is in the
// tree, and the links keep their names, addresses and folders.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "FirefoxRun.h"
#include "ImportTestTree.h"
#include "common/SafeFile.h"
#include "import/ImportarBookmarks.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::FirefoxRun;
using tarvelo::test::seedFirefoxProfile;
using tarvelo::test::TempDir;

namespace {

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
    seedFirefoxProfile(dir / "profile", kSeed);
    {
        FirefoxRun firefox(dir / "profile", dir / "firefox.log");
        EXPECT_TRUE(firefox.started()) << "cannot start firefox-esr";
        EXPECT_TRUE(firefox.waitForSeedImport())
            << "firefox-esr did not import the seed; see " << (dir / "firefox.log");
        EXPECT_TRUE(firefox.closeAndWait()) << "firefox-esr did not end after its window closed";
    }
    const auto exported = readWholeFile(dir / "profile/bookmarks.html");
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
