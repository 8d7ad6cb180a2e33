// Bookmarks read straight from a profile of the real firefox-esr give the
// tree that Firefox's own HTML export of the same profile imports to, closed
// or killed with its write-ahead log still there, and the profile's files
// stay as they were; and Firefox imports Tarvelo's export.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "FirefoxRun.h"
#include "ImportTestTree.h"
#include "common/SafeFile.h"
#include "import/ExportarBookmarks.h"
#include "import/FirefoxPlaces.h"
#include "import/ImportarBookmarks.h"
#include "import/VisitDate.h"
#include "support/TempDir.h"
#include "tree/Tag.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::describe;
using tarvelo::test::FirefoxRun;
using tarvelo::test::seedFirefoxProfile;
using tarvelo::test::TempDir;

namespace {

// Tags out of order, a keyword shortcut, a separator, a query, a description
// (which this Firefox no longer keeps), a "|" in an address, nested and empty
// folders, and entries in the toolbar and among the other bookmarks.
const char kSeed[] = R"html(<!DOCTYPE NETSCAPE-Bookmark-file-1>
<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=UTF-8">
<TITLE>Bookmarks</TITLE>
<H1>Bookmarks Menu</H1>
<DL><p>
    <DT><A HREF="https://menu.example/" SHORTCUTURL="mk" TAGS="zeta,alpha">Menu link</A>
    <HR>
    <DT><H3>Reading &amp; Notes</H3>
    <DD>Folder description
    <DL><p>
        <DT><A HREF="https://www.example.org/search?q=tom&amp;jerry&amp;lang=en" TAGS="cartoons">Tom &amp; Jerry &lt;classic&gt;</A>
        <DD>Cats &amp; mice
        <DT><A HREF="place:sort=8&amp;maxResults=10">Most Visited</A>
        <DT><H3>Inner &quot;quoted&quot;</H3>
        <DL><p>
            <DT><A HREF="https://inner.example/caf%C3%A9">Caf&#233; &#39;single&#39; &#x20AC;</A>
        </DL><p>
        <DT><H3>Empty</H3>
        <DL><p>
        </DL><p>
        <DT><A HREF="https://second.example/" TAGS="alpha">After the folders</A>
    </DL><p>
    <DT><A HREF="https://pipe.example/a|b">Pipe</A>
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
        <DT><A HREF="https://unfiled.example/">Unfiled link</A>
    </DL><p>
</DL><p>
)html";

// Every file directly in the profile: size, change time and, for the
// bookmark database and its log, the bytes.
struct FileState {
    std::uintmax_t size = 0;
    long long mtime = 0;
    std::string bytes;
    bool operator==(const FileState&) const = default;
};

std::map<std::string, FileState> snapshot(const fs::path& profile) {
    std::map<std::string, FileState> files;
    for (const auto& e : fs::directory_iterator(profile)) {
        if (!e.is_regular_file())
            continue;
        struct stat st {};
        ::stat(e.path().c_str(), &st);
        FileState s{static_cast<std::uintmax_t>(st.st_size),
                    st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
                    {}};
        const std::string name = e.path().filename().string();
        if (name.starts_with("places.sqlite"))
            s.bytes = readWholeFile(e.path()).value_or("");
        files[name] = std::move(s);
    }
    return files;
}

struct Imported {
    ImportResult result;
    std::string tree;  // without keys: the two imports number apart
    // Last visits, taken out of the tree: the browser's export has none.
    std::map<std::string, std::string> lastVisits;
};

Imported importFrom(const fs::path& folder, bool withoutQueries = false) {
    TaskTree tree;
    addRootFolder(tree);
    Imported out{ImportarBookmarks(tree, folder), {}, {}};
    if (!out.result.imported()) {
        ADD_FAILURE() << folder << ": " << out.result.detail;
        return out;
    }
    if (withoutQueries) {
        std::vector<NodeId> queries;
        tree.forEachInCollectionOrder([&](NodeId id) {
            if (tree.node(id).isPage() && tag::address(tree.node(id).tag).starts_with("place:"))
                queries.push_back(id);
        });
        for (NodeId id : queries)
            tree.remove(id);
        out.result.pages -= static_cast<int>(queries.size());
    }
    tree.forEachInCollectionOrder([&](NodeId id) {
        const TaskNode& n = tree.node(id);
        const auto fields = tag::split(n.tag);
        if (n.isPage() && fields.size() == 6 && !fields[4].empty()) {
            out.lastVisits[n.text] = fields[4];
            tree.setTag(id, tag::withLastVisit(n.tag, ""));
        }
    });
    out.tree = describe(tree, out.result.root, false);
    return out;
}

// Takes the browser's export out of the profile, so that the folder holds
// the profile alone.
fs::path takeExportOut(const TempDir& dir, const std::string& name) {
    const fs::path folder = dir / name;
    fs::create_directories(folder);
    fs::rename(dir / "profile/bookmarks.html", folder / "bookmarks.html");
    return folder;
}

void expectSameAsExport(const Imported& fromProfile, const Imported& fromExport, int pages) {
    EXPECT_EQ(fromProfile.tree, fromExport.tree);
    EXPECT_TRUE(fromExport.lastVisits.empty());
    EXPECT_EQ(fromProfile.result.folders, fromExport.result.folders);
    EXPECT_EQ(fromProfile.result.pages, fromExport.result.pages);
    EXPECT_EQ(fromProfile.result.pages, pages);
    EXPECT_NE(fromProfile.tree.find("https://menu.example/||alpha, zeta, mk|||2"),
              std::string::npos)
        << fromProfile.tree;
}

TEST(FirefoxProfile, AClosedProfileImportsAsItsOwnExportDoes) {
    TempDir dir;
    seedFirefoxProfile(dir / "profile", kSeed);
    {
        FirefoxRun firefox(dir / "profile", dir / "firefox.log");
        ASSERT_TRUE(firefox.started());
        ASSERT_TRUE(firefox.waitForSeedImport()) << "see " << (dir / "firefox.log");
        ASSERT_TRUE(firefox.closeAndWait()) << "firefox-esr did not end after its window closed";
    }
    const fs::path exported = takeExportOut(dir, "export");
    const auto before = snapshot(dir / "profile");
    ASSERT_TRUE(before.count("places.sqlite"));

    const Imported fromProfile = importFrom(dir / "profile");
    EXPECT_EQ(fromProfile.result.bookmarkFile, dir / "profile/places.sqlite");
    EXPECT_EQ(snapshot(dir / "profile"), before) << "the profile's files changed";

    // The seed's links less the query, in the menu, the toolbar and the rest.
    expectSameAsExport(fromProfile, importFrom(exported, true), 8);
    // The folder above the profile leads to it.
    EXPECT_EQ(importFrom(dir.path()).tree, fromProfile.tree);

    // Damaged and unknown databases import nothing and say so.
    const std::string real = readWholeFile(dir / "profile/places.sqlite").value_or("");
    ASSERT_GT(real.size(), 65536u);
    std::string header = real;
    header.replace(0, 16, "not SQLite here!");
    const struct {
        const char* what;
        std::string bytes;
    } kDamaged[] = {
        {"cut off", real.substr(0, real.size() / 5)},
        {"header overwritten", header},
        {"empty", ""},
        {"no database at all", "places"},
    };
    for (const auto& d : kDamaged) {
        SCOPED_TRACE(d.what);
        const fs::path folder = dir / "damaged";
        fs::remove_all(folder);
        fs::create_directories(folder);
        saveFileAtomically(folder / "places.sqlite", d.bytes);
        TaskTree tree;
        addRootFolder(tree);
        const ImportResult r = ImportarBookmarks(tree, folder);
        EXPECT_EQ(r.status, ImportStatus::ProfileUnreadable) << r.detail;
        EXPECT_EQ(r.message, 132);
        EXPECT_EQ(tree.size(), 1u);
        EXPECT_EQ(readWholeFile(folder / "places.sqlite").value_or("?"), d.bytes);
    }
}

// The page the user bookmarks just before the browser is killed.
const char kLastPage[] = "<!DOCTYPE html><title>Bookmarked last</title><p>The last page";

bool holdsEntry(const ProfileRead& read, const std::string& name) {
    if (!read.bookmarks)
        return false;
    for (const auto& e : read.bookmarks->entries)
        if (e.name == name)
            return true;
    return false;
}

TEST(FirefoxProfile, AKilledProfileImportsWithWhatItsLogHolds) {
    TempDir dir;
    seedFirefoxProfile(dir / "profile", kSeed);
    {
        dir.write("last.html", kLastPage);
        FirefoxRun firefox(dir / "profile", dir / "firefox.log",
                           "file://" + (dir / "last.html").string());
        ASSERT_TRUE(firefox.started());
        ASSERT_TRUE(firefox.waitForSeedImport()) << "see " << (dir / "firefox.log");
        // Ctrl+D, then Return on the panel's Save, bookmarks the page; the
        // reader, on its private copy, sees the bookmark while the browser
        // runs, and the browser is killed before its next checkpoint. Keys
        // pressed before the window takes them are pressed again.
        const auto seen = [&] {
            return holdsEntry(readFirefoxPlaces(dir / "profile"), "Bookmarked last");
        };
        const auto within = [&](std::chrono::milliseconds span) {
            const auto end = std::chrono::steady_clock::now() + span;
            while (std::chrono::steady_clock::now() < end) {
                if (seen())
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            return false;
        };
        bool bookmarked = false;
        for (int attempt = 0; attempt < 30 && !bookmarked; ++attempt) {
            ASSERT_TRUE(firefox.press("ctrl+d"));
            bookmarked = within(std::chrono::milliseconds(1000));
            if (!bookmarked) {
                ASSERT_TRUE(firefox.press("Return"));
                bookmarked = within(std::chrono::milliseconds(3000));
            }
        }
        ASSERT_TRUE(bookmarked) << "the bookmark made with Ctrl+D did not appear";
        firefox.kill();
    }
    fs::remove(dir / "profile/bookmarks.html");  // the seed, still there
    ASSERT_GT(fs::file_size(dir / "profile/places.sqlite-wal"), 0u);
    const auto before = snapshot(dir / "profile");

    const Imported fromProfile = importFrom(dir / "profile");
    EXPECT_EQ(snapshot(dir / "profile"), before) << "the profile's files changed";
    // The last bookmark is in the log alone.
    fs::create_directories(dir / "without-log");
    fs::copy_file(dir / "profile/places.sqlite", dir / "without-log/places.sqlite");
    const ProfileRead withoutLog = readFirefoxPlaces(dir / "without-log");
    ASSERT_TRUE(withoutLog.bookmarks) << withoutLog.error;
    EXPECT_FALSE(holdsEntry(withoutLog, "Bookmarked last"));
    EXPECT_NE(fromProfile.tree.find("\"Bookmarked last\""), std::string::npos) << fromProfile.tree;
    // The one page visited, with the time of its visit.
    ASSERT_EQ(fromProfile.lastVisits.size(), 1u);
    EXPECT_TRUE(parseVisitDate(fromProfile.lastVisits.begin()->second, DateOrder::YearMonthDay))
        << fromProfile.lastVisits.begin()->second;

    // What Firefox itself makes of the profile: it starts on it again and
    // exports at exit.
    {
        FirefoxRun firefox(dir / "profile", dir / "firefox2.log");
        ASSERT_TRUE(firefox.started());
        // Closed before its bookmarks have started, it would not export them.
        ASSERT_TRUE(firefox.waitForSeedImport()) << "see " << (dir / "firefox2.log");
        ASSERT_TRUE(firefox.closeAndWait()) << "see " << (dir / "firefox2.log");
    }
    // The seed's links less the query, and the last bookmark.
    expectSameAsExport(fromProfile, importFrom(takeExportOut(dir, "export"), true), 9);
}

TaskTree treeToExport() {
    TaskTree t;
    addRootFolder(t);
    const auto folder = [&](NodeId parent, const char* key, const char* name) {
        const NodeId id = t.addChild(parent, key, name, IMG_CARPETA);
        t.setTag(id, "|a folder's description||||0");
        return id;
    };
    const auto page = [&](NodeId parent, const char* key, const char* name, std::string tag) {
        t.setTag(t.addChild(parent, key, name, IMG_PAGINA), std::move(tag));
    };
    const NodeId r = t.root();
    const NodeId a = folder(r, "C2", "Reading & \"Notes\"");
    page(a, "P2", "Tom & Jerry <classic>",
         "https://www.example.org/search?q=tom&jerry|Cats & mice\r\nline two|cartoons, old||"
         "2024-02-29 23:59|2");
    const NodeId inner = folder(a, "C3", "Inner 'quoted'");
    page(inner, "P3", "Café €", "https://inner.example/caf%C3%A9|||||2");
    folder(a, "C4", "Empty");
    page(a, "P4", "Zulu after the folders", "https://zulu.example/||k1||13/11/2023 10:05|0");
    page(r, "P5", "Top page", "https://top.example/?a=1&b=2||||(never)|2");
    folder(r, "C5", "Second folder");
    t.ordenarHijos(r);
    return t;
}

// Names, addresses and keywords: what a browser keeps of an entry.
void outline(const TaskTree& t, NodeId id, int depth, std::string& out) {
    for (NodeId c : t.node(id).children) {
        const TaskNode& n = t.node(c);
        const auto f = tag::split(n.tag);
        out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + n.text;
        if (n.isPage())
            out += " <" + f[0] + "> [" + f[2] + "]";
        out += "\n";
        outline(t, c, depth + 1, out);
    }
}

TEST(FirefoxProfile, FirefoxImportsTheExport) {
    const TaskTree original = treeToExport();
    TempDir dir;
    seedFirefoxProfile(dir / "profile", "");
    const ExportResult written = ExportarBookmarks(
        original, original.root(), dir / "profile/bookmarks.html", DateOrder::DayMonthYear);
    ASSERT_TRUE(written.exported()) << written.detail;
    {
        FirefoxRun firefox(dir / "profile", dir / "firefox.log");
        ASSERT_TRUE(firefox.started());
        ASSERT_TRUE(firefox.waitForSeedImport()) << "see " << (dir / "firefox.log");
        ASSERT_TRUE(firefox.closeAndWait());
    }
    fs::remove(dir / "profile/bookmarks.html");
    TaskTree back;
    addRootFolder(back);
    const ImportResult r = ImportarBookmarks(back, dir / "profile");
    ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
    std::string expected;
    std::string got;
    outline(original, original.root(), 0, expected);
    outline(back, r.root, 0, got);
    EXPECT_EQ(got, expected);
}

}  // namespace
