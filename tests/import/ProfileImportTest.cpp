// Bookmarks straight from a browser profile: a Chromium "Bookmarks" file in
// the browser's own format, damaged ones, and the choice of profile.

#include <gtest/gtest.h>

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
    for (const char* folder : {"import/chromium-profile/Default", "import/chromium-profile"}) {
        SCOPED_TRACE(folder);
        TaskTree tree;
        addRootFolder(tree);
        const ImportResult r = ImportarBookmarks(tree, dataFile(folder));
        ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
        EXPECT_EQ(r.bookmarkFile, dataFile("import/chromium-profile/Default/Bookmarks"));
        EXPECT_EQ(r.folders, 4);
        EXPECT_EQ(r.pages, 6);
        EXPECT_EQ(describe(tree, r.root), kChromiumTree);
    }
}

TEST_F(ProfileImport, ADamagedOrUnknownBookmarksFileImportsNothing) {
    const std::string real =
        readWholeFile(dataFile("import/chromium-profile/Default/Bookmarks")).value_or("");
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
    const std::vector<fs::path> expected = {dir / "several/a", dir / "several/b.default"};
    EXPECT_EQ(several.profiles, expected);
    EXPECT_EQ(tree.size(), 1u);
}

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

}  // namespace
