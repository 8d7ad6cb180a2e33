// Bookmarks straight from a browser profile: a Chromium "Bookmarks" file in
// the browser's own format, damaged ones, and the choice of profile.

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ImportTestTree.h"
#include "common/SafeFile.h"
#include "import/ChromiumBookmarks.h"
#include "import/ImportarBookmarks.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::dataFile;
using tarvelo::test::describe;
using tarvelo::test::TempDir;

namespace {

// Last visits are local times: the expectations are written in UTC.
class ProfileImport : public ::testing::Test {
  protected:
    // With TZ set to UTC0 and tzset called, local time equals UTC, so the last visits come out as
    // the expected strings; the variable stays set for the rest of the process.
    void SetUp() override {
        ::setenv("TZ", "UTC0", 1);
        ::tzset();
    }
};

// The bar's and the other bookmarks' entries in their order, the empty
// mobile root left out, numbered in the order met; a page's last visit is
// its last use, else the time it was added; "|" cannot stand in a field.
const char kChromiumTree[] =
    "C2 \"Bookmarks\" |||||0\n"
    "  C3 \"Bookmarks bar\" |||||0\n"
    "    P2 \"Example Domain\" https://www.example.com/||||2023-11-28 21:01|2\n"
    "    C4 \"Work\" |||||0\n"
    "      P3 \"Open issues 'new'\" "
    "https://tracker.example/issues?state=open&sort=new||||2023-12-02 14:13|2\n"
    "      C5 \"Empty inside\" |||||0\n"
    "      P4 \"Café & Crème <menu>\" https://xn--caf-dma.example/menu?a=1&b=2||||2023-11-28 "
    "21:02|2\n"
    "    P5 \"Pipe | in name\" https://pipe.example/a%7Cb||||2023-11-28 21:03|2\n"
    "  C6 \"Other bookmarks\" |||||0\n"
    "    P6 \"Zebra first\" https://zebra.example/||||2023-11-28 21:03|2\n"
    "    P7 \"Apple second\" https://apple.example/||||2023-11-28 21:03|2\n";

TEST_F(ProfileImport, ReadsAChromiumProfileAndTheFolderAboveIt) {
    // Both the profile folder and the folder above it lead to the same Default/Bookmarks file;
    // each pass uses a fresh tree, so the keys match kChromiumTree each time.
    for (const char* folder : {"import/chromium-profile/Default", "import/chromium-profile"}) {
        SCOPED_TRACE(folder);
        TaskTree tree;
        addRootFolder(tree);
        const ImportResult r = ImportarBookmarks(tree, dataFile(folder));
        ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
        EXPECT_EQ(r.bookmarkFile, dataFile("import/chromium-profile/Default/Bookmarks"));
        // Four folders (the bar, Work, Empty inside, Other bookmarks) and six pages; the import
        // root itself is not counted.
        EXPECT_EQ(r.folders, 4);
        EXPECT_EQ(r.pages, 6);
        EXPECT_EQ(describe(tree, r.root), kChromiumTree);
    }
}

TEST_F(ProfileImport, ADamagedOrUnknownBookmarksFileImportsNothing) {
    const std::string real =
        readWholeFile(dataFile("import/chromium-profile/Default/Bookmarks")).value_or("");
    // The real file is needed to make the cut-off case.
    ASSERT_FALSE(real.empty());
    const struct {
        const char* what;
        std::string text;
    } kCases[] = {
        {"cut off", real.substr(0, real.size() / 2)},
        {"empty", ""},
        {"no JSON", "<html>not a bookmarks file</html>"},
        {"no roots", R"({"checksum": "x", "version": 1})"},
        {"roots of another kind", R"({"roots": {"toolbar": {"children": []}}, "version": 1})"},
        {"a root that is no folder", R"({"roots": {"bookmark_bar": "x"}})"},
        {"children that are no list",
         R"({"roots": {"bookmark_bar": {"children": {"a": 1}, "type": "folder"}}})"},
        {"an entry of an unknown type",
         R"({"roots": {"bookmark_bar": {"children": [{"type": "bookmark", "name": "x"}]}}})"},
    };
    // Each text is written as the Bookmarks file of a fresh profile folder, and each must be
    // rejected the same way: ProfileUnreadable, message 132, a detail naming the file, and a tree
    // identical to before.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("profile/Bookmarks", c.text);
        TaskTree tree;
        addRootFolder(tree);
        const std::string before = describe(tree, tree.root());
        const ImportResult r = ImportarBookmarks(tree, dir / "profile");
        EXPECT_EQ(r.status, ImportStatus::ProfileUnreadable) << r.detail;
        EXPECT_EQ(r.message, 132);
        EXPECT_NE(r.detail.find("Bookmarks"), std::string::npos) << r.detail;
        EXPECT_EQ(describe(tree, tree.root()), before);
    }
}

// A time that is no plain count of microseconds, or one too large for any
// clock, gives no last visit; the page is imported all the same.
TEST_F(ProfileImport, ChromiumTimesThatAreNoTimeGiveNoLastVisit) {
    // The first case shows the count: 13345678950000000 microseconds is 13345678950 seconds, less
    // the 11644473600 seconds between the Chromium and Unix epochs gives 1701205350 Unix seconds,
    // shown to the minute as 21:02 in UTC.
    const struct {
        const char* time;
        const char* lastVisit;
    } kCases[] = {
        {"13345678950000000", "2023-11-28 21:02"},
        {"99999999999999999999", ""},  // more than 64 bits hold
        {"-13345678950000000", ""},
        {"1334567895000000x", ""},
        {" 13345678950000000", ""},
        {"0", ""},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.time);
        TempDir dir;
        // The entry has only date_added, so its last visit can come only from the time it was
        // added.
        dir.write(
            "profile/Bookmarks",
            std::string(R"({"roots": {"bookmark_bar": {"type": "folder", "name": "Bar",)"
                        R"( "children": [{"type": "url", "name": "A", "url": "https://a.example/",)"
                        R"( "date_added": ")") +
                c.time + R"("}]}}, "version": 1})");
        TaskTree tree;
        addRootFolder(tree);
        const ImportResult r = ImportarBookmarks(tree, dir / "profile");
        ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
        const std::string page = describe(tree, r.root);
        // The last visit is the field after the four bars that follow the URL; the closing bar
        // keeps an empty expected value from matching a filled one.
        EXPECT_NE(page.find(std::string("https://a.example/||||") + c.lastVisit + "|"),
                  std::string::npos)
            << page;
    }
}

// The empty folder holds neither file nor profile; the several folder holds two subfolders that
// look like profiles, one with places.sqlite and one with Bookmarks, and a third that does not.
TEST_F(ProfileImport, AFolderWithoutProfileOrWithSeveralImportsNothing) {
    TempDir dir;
    dir.write("empty/notes.txt", "nothing here");
    dir.write("several/b.default/places.sqlite", "");
    dir.write("several/a/Bookmarks", "{}");
    dir.write("several/plain/notes.txt", "");
    TaskTree tree;
    addRootFolder(tree);

    const ImportResult none = ImportarBookmarks(tree, dir / "empty");
    EXPECT_EQ(none.status, ImportStatus::NoBookmarkFile);
    EXPECT_EQ(none.message, 104);

    const ImportResult several = ImportarBookmarks(tree, dir / "several");
    EXPECT_EQ(several.status, ImportStatus::SeveralProfiles);
    EXPECT_EQ(several.message, 133);
    // The expected list puts a before b.default, and leaves out the plain folder.
    const std::vector<fs::path> expected = {dir / "several/a", dir / "several/b.default"};
    EXPECT_EQ(several.profiles, expected);
    // Neither failure adds to the tree, which still holds only its root.
    EXPECT_EQ(tree.size(), 1u);
}

// The folder holds both a Chromium Bookmarks file and a bookmarks.html; the import must pick the
// HTML file.
TEST_F(ProfileImport, ABookmarkFileIsPreferredToTheProfileBesideIt) {
    TempDir dir;
    fs::copy_file(dataFile("import/chromium-profile/Default/Bookmarks"), dir / "Bookmarks");
    fs::copy_file(dataFile("import/chromium/Bookmarks.HTML"), dir / "bookmarks.html");
    TaskTree tree;
    addRootFolder(tree);
    const ImportResult r = ImportarBookmarks(tree, dir.path());
    ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
    EXPECT_EQ(r.bookmarkFile, dir / "bookmarks.html");
}

// A places.sqlite as an older Firefox kept it, with what today's firefox-esr
// no longer makes: a description, and bookmarks on the mobile root.
const char kOlderPlaces[] = R"sql(
PRAGMA journal_mode = WAL;
CREATE TABLE moz_places (id INTEGER PRIMARY KEY, url LONGVARCHAR, title LONGVARCHAR,
  last_visit_date INTEGER, guid TEXT);
CREATE TABLE moz_bookmarks (id INTEGER PRIMARY KEY, type INTEGER, fk INTEGER DEFAULT NULL,
  parent INTEGER, position INTEGER, title LONGVARCHAR, guid TEXT);
CREATE TABLE moz_keywords (id INTEGER PRIMARY KEY AUTOINCREMENT, keyword TEXT UNIQUE,
  place_id INTEGER, post_data TEXT);
CREATE TABLE moz_anno_attributes (id INTEGER PRIMARY KEY, name VARCHAR(32) UNIQUE NOT NULL);
CREATE TABLE moz_items_annos (id INTEGER PRIMARY KEY, item_id INTEGER NOT NULL,
  anno_attribute_id INTEGER, content LONGVARCHAR);
INSERT INTO moz_places VALUES (1, 'https://a.example/', 'A', 1700000000000000, 'pa'),
  (2, 'place:sort=8', 'Q', NULL, 'pq'), (3, 'https://b.example/x|y', NULL, NULL, 'pb'),
  (4, 'https://c.example/', 'C', NULL, 'pc'), (5, 'https://m.example/', 'M', NULL, 'pm');
INSERT INTO moz_bookmarks VALUES (1, 2, NULL, 0, 0, '', 'root________'),
  (2, 2, NULL, 1, 0, 'menu', 'menu________'), (3, 2, NULL, 1, 1, 'toolbar', 'toolbar_____'),
  (4, 2, NULL, 1, 2, 'tags', 'tags________'), (5, 2, NULL, 1, 3, 'unfiled', 'unfiled_____'),
  (6, 2, NULL, 1, 4, 'mobile', 'mobile______'),
  (10, 2, NULL, 2, 1, ' Docs ', 'f10'), (11, 1, 1, 10, 2, 'Link A', 'b11'),
  (12, 3, NULL, 10, 0, NULL, 's12'), (13, 1, 2, 10, 1, 'Query', 'q13'),
  (14, 1, 3, 10, 3, NULL, 'b14'), (15, 1, 4, 5, 0, 'Link C', 'b15'),
  (16, 1, 5, 6, 0, 'Link M', 'b16'), (17, 1, 4, 2, 0, 'Menu C', 'b17'),
  (20, 2, NULL, 4, 0, 'zeta', 't20'), (21, 1, 1, 20, 0, NULL, 't21'),
  (22, 2, NULL, 4, 1, 'alpha', 't22'), (23, 1, 1, 22, 0, NULL, 't23');
INSERT INTO moz_keywords (keyword, place_id) VALUES ('kw', 1);
INSERT INTO moz_anno_attributes VALUES (1, 'bookmarkProperties/description');
INSERT INTO moz_items_annos VALUES (1, 10, 1, 'About the docs'), (2, 11, 1, 'About A');
)sql";

TEST_F(ProfileImport, ReadsWhatAnOlderFirefoxKept) {
    TempDir dir;
    fs::create_directories(dir / "profile");
    sqlite3* db = nullptr;
    // Opening the path creates the empty database inside the new profile folder.
    ASSERT_EQ(sqlite3_open((dir / "profile/places.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kOlderPlaces, nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    // Closing the only connection checkpoints the WAL journal into places.sqlite, so the import
    // reads every row.
    sqlite3_close(db);

    TaskTree tree;
    addRootFolder(tree);
    const ImportResult r = ImportarBookmarks(tree, dir / "profile");
    // In the expectation, " Docs " is trimmed, a null title becomes "", the "|" in a URL is
    // written %7C, the tags come by name before the keyword, and 1700000000000000 microseconds
    // gives 22:13 UTC; C5 comes before C4 because the import root's entries are reordered.
    ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
    // Positions give the order (the import root's entries are then ordered,
    // folders first); the separator and the query are left out, the empty
    // toolbar too; tags by name, then the keyword.
    EXPECT_EQ(describe(tree, r.root),
              "C2 \"Bookmarks Menu\" |||||0\n"
              "  C3 \"Docs\" |About the docs||||0\n"
              "    P3 \"Link A\" https://a.example/|About A|alpha, zeta, kw||2023-11-14 22:13|2\n"
              "    P4 \"\" https://b.example/x%7Cy|||||2\n"
              "  C5 \"Mobile Bookmarks\" |||||0\n"
              "    P6 \"Link M\" https://m.example/|||||2\n"
              "  C4 \"Other Bookmarks\" |||||0\n"
              "    P5 \"Link C\" https://c.example/|||||2\n"
              "  P2 \"Menu C\" https://c.example/|||||2\n");

    // Without its menu the database is of no kind known here.
    ASSERT_EQ(sqlite3_open((dir / "profile/places.sqlite").c_str(), &db), SQLITE_OK);
    // Deleting the menu row, which the other roots hang from, makes the database unknown to the
    // import.
    ASSERT_EQ(sqlite3_exec(db, "DELETE FROM moz_bookmarks WHERE id = 2", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // The same tree is reused; only the status and the detail are checked.
    const ImportResult unknown = ImportarBookmarks(tree, dir / "profile");
    EXPECT_EQ(unknown.status, ImportStatus::ProfileUnreadable);
    EXPECT_NE(unknown.detail.find("no bookmarks menu"), std::string::npos) << unknown.detail;
}

}  // namespace
