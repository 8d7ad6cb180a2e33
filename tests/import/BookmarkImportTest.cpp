/*
 * Tests importing a browser's bookmark export into a TaskTree. ImportarBookmarks finds the file in
 * a folder by its name, parses its HTML, and hangs one new import root folder under the tree's
 * root. It reports a status, the counts of folders and pages, and the root's key. Results are
 * compared through describe, which prints one line per node with its key, its quoted text and its
 * tag, indented by depth. Real exports come from data folders, while broken files are written into
 * a TempDir. Keys count up separately for the C and P prefixes in hexadecimal, continuing after
 * the keys the tree already holds.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ImportTestTree.h"
#include "import/CharacterReferences.h"
#include "import/ImportarBookmarks.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::dataFile;
using tarvelo::test::describe;
using tarvelo::test::TempDir;
using namespace std::string_literals;

namespace {

// folders and pages leave out the import root itself. In the Firefox case there are six C lines
// but folders is 5.
struct FixtureCase {
    const char* folder;
    int folders;
    int pages;
    const char* expected;
};

// Files written the way browsers export them. The import root's children are
// ordered (folders first); deeper folders keep the file's order.
const FixtureCase kFixtures[] = {
    // Firefox: indentation, LF, ICON and TAGS attributes (the tags become
    // the keywords), character references, descriptions of a link and of a
    // folder, a separator, a bookmarklet with ">" and "|" in its address, a
    // "|" in a description.
    {"import/firefox", 5, 7,
     "C2 \"Bookmarks Menu\" |||||0\n"
     "  C4 \"Bookmarks Toolbar\" |||||0\n"
     "    P4 \"Café €5 & more\" https://café.example/|||||2\n"
     "    C5 \"Zeta nested\" |||||0\n"
     "      P5 \"Raw & ampersand\" https://deep.example/a?x=1&y=2|||||2\n"
     "      P6 \"Most Visited\" place:sort=8&maxResults=10|||||2\n"
     "    C6 \"Alpha nested\" |||||0\n"
     "  C3 \"Mozilla Firefox\" |Links about the browser & its makers||||0\n"
     "    P2 \"Get Help\" https://support.example.org/products/firefox|||||2\n"
     "    P3 \"Tom & Jerry <classic>\" "
     "https://www.example.org/search?q=tom&jerry&lang=en|Cats \"and\" mice – since 1940 ¦ "
     "MGM|cartoons, old|||2\n"
     "  C7 \"Other Bookmarks\" |||||0\n"
     "    P8 \"Bookmarklet\" javascript:void(document.title.length>3%7C%7Calert(1))|||||2\n"
     "  P7 \"a menu link\" https://menu.example/|||||2\n"},
    // Chromium, under the name "Bookmarks.HTML".
    {"import/chromium", 3, 2,
     "C2 \"Bookmarks\" |||||0\n"
     "  C3 \"Bookmarks bar\" |||||0\n"
     "    P2 \"Example Domain\" https://www.example.com/|||||2\n"
     "    C4 \"Work\" |||||0\n"
     "      P3 \"Open issues 'new'\" https://tracker.example/issues?state=open&sort=new|||||2\n"
     "  C5 \"Other bookmarks\" |||||0\n"},
    // An old Netscape file: CR LF, Windows-1252, "<H3 FOLDED>", an H3 with no
    // attributes, a blank before ">", a description in the first column.
    {"import/netscape", 2, 3,
     "C2 \"Bookmarks for Ana\" |||||0\n"
     "  C3 \"Cafés\" |||||0\n"
     "    P2 \"Menú del día\" http://www.cafe.example/menú.html|Desayunos € 3||||2\n"
     "  C4 \"Plain folder\" |||||0\n"
     "    P3 \"Plain link\" http://plain.example/|||||2\n"
     "  P4 \"After\" http://after.example/|||||2\n"},
};

// In a tree that holds only its root folder, the import root always gets C2 and the first page
// gets P2. Keys are given in the order the file is read, and only afterwards are the root's
// children sorted. That is why C4 lists above C3 in the Firefox case.
TEST(BookmarkImport, ImportsBrowserExports) {
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.folder);
        TaskTree tree;
        addRootFolder(tree);
        const ImportResult r = ImportarBookmarks(tree, dataFile(c.folder));
        ASSERT_EQ(r.status, ImportStatus::Imported) << r.detail;
        EXPECT_EQ(describe(tree, r.root), c.expected);
        EXPECT_EQ(r.folders, c.folders);
        EXPECT_EQ(r.pages, c.pages);
        EXPECT_EQ(r.rootKey, "C2");
        EXPECT_EQ(tree.node(r.root).parent, tree.root());
        EXPECT_EQ(tree.node(r.root).image, IMG_CARPETA);
        const TaskNode& folder = tree.node(tree.find("C3"));
        EXPECT_EQ(folder.expandedImage, IMG_CARPETA_ABIERTA);
        EXPECT_EQ(tree.node(tree.find("P2")).image, IMG_PAGINA);
    }
}

// The first import took C2 to C5 and P2 to P3, so the copy starts at C6 and P4. Its nodes are new
// ones, not shared with the first import.
TEST(BookmarkImport, SecondImportGivesAnIndependentCopy) {
    TaskTree tree;
    addRootFolder(tree);
    const ImportResult first = ImportarBookmarks(tree, dataFile("import/chromium"));
    const ImportResult second = ImportarBookmarks(tree, dataFile("import/chromium"));
    ASSERT_TRUE(second.imported());
    EXPECT_EQ(second.rootKey, "C6");
    EXPECT_EQ(tree.node(tree.find("P4")).text, "Example Domain");
    EXPECT_EQ(describe(tree, first.root, false), describe(tree, second.root, false));
}

// LF, CR LF and a lone CR must all end a line. The <DD> line after a link becomes that link's
// description, the second field of its tag.
TEST(BookmarkImport, EveryLineEndEndsALine) {
    const std::string lines[] = {
        "<H1>Bookmarks</H1>",
        "<DL><p>",
        "<DT><H3 ADD_DATE=\"1\">Folder</H3>",
        "<DL><p>",
        "<DT><A HREF=\"http://a.example/\" ADD_DATE=\"2\">Link</A>",
        "<DD>About the link",
        "</DL><p>",
        "</DL><p>",
    };
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(end));
        std::string file;
        for (const auto& l : lines)
            file += l + end;
        TempDir dir;
        dir.write("bookmark.htm", file);
        TaskTree tree;
        addRootFolder(tree);
        const ImportResult r = ImportarBookmarks(tree, dir.path());
        ASSERT_TRUE(r.imported());
        EXPECT_EQ(describe(tree, r.root),
                  "C2 \"Bookmarks\" |||||0\n"
                  "  C3 \"Folder\" |||||0\n"
                  "    P2 \"Link\" http://a.example/|About the link||||2\n");
    }
}

struct BadCase {
    const char* name;
    std::string bytes;
    ImportStatus status;
    const char* expected;  // the import root, when one is made
};

// C1F and P2A are already in the tree, so the import root becomes C20 and its first page P2B.
// Lower-case tags are not recognised, so nothing is found. Without <H1> the <TITLE> names the
// root, and without either the file's name does. A link cut off inside its address is dropped. A
// folder tag cut off before its name is dropped too. A name cut off keeps what was read. Trailing
// blanks of a description are trimmed. Stray closing </DL> lines do not end the import, so the
// late link still lands in the root.
const BadCase kBadCases[] = {
    {"empty", "", ImportStatus::NothingFound, ""},
    {"not a bookmark file", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe<\0>"s,
     ImportStatus::NothingFound, ""},
    {"lower-case tags", "<h1>B</h1>\n<dl><p>\n<dt><a href=\"http://a/\">A</a>\n</dl>\n",
     ImportStatus::NothingFound, ""},
    {"no heading, a title",
     "<TITLE>Saved</TITLE>\n<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n</DL>\n",
     ImportStatus::Imported, "C20 \"Saved\" |||||0\n  P2B \"A\" http://a/|||||2\n"},
    {"no heading, no title", "<DT><A HREF=\"http://a/\">A</A>", ImportStatus::Imported,
     "C20 \"bookmark.htm\" |||||0\n  P2B \"A\" http://a/|||||2\n"},
    {"stray lines around the heading's folder",
     "<DD>before anything\n</DL>\n</DL>\n<H1>B</H1>\n<DL><p>\n<DT><H3 ADD_DATE=\"1\">F</H3>\n"
     "<DL><p>\n</DL><p>\n</DL><p>\n</DL>\n<DT><A HREF=\"http://late/\">Late</A>\n",
     ImportStatus::Imported,
     "C20 \"B\" |||||0\n  C21 \"F\" |||||0\n  P2B \"Late\" http://late/|||||2\n"},
    {"indented description of a folder",
     "<H1>B</H1>\n<DL><p>\n    <DT><H3 ADD_DATE=\"1\">F</H3>\n    <DD>About F  \n</DL>\n",
     ImportStatus::Imported, "C20 \"B\" |||||0\n  C21 \"F\" |About F||||0\n"},
    {"cut off in an address",
     "<H1>B</H1>\n<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n<DT><A HREF=\"http://b",
     ImportStatus::Imported, "C20 \"B\" |||||0\n  P2B \"A\" http://a/|||||2\n"},
    {"cut off in a folder tag", "<H1>B</H1>\n<DL><p>\n<DT><H3 ADD_DATE=\"17",
     ImportStatus::Imported, "C20 \"B\" |||||0\n"},
    {"cut off in a link's name",
     "<H1>B</H1>\n<DL><p>\n<DT><H3>F</H3>\n<DL><p>\n<DT><A HREF=\"http://a/\">Na",
     ImportStatus::Imported,
     "C20 \"B\" |||||0\n  C21 \"F\" |||||0\n    P2B \"Na\" http://a/|||||2\n"},
};

// The tree already holds C1F with P2A; whatever the file, they stay as they are.
TEST(BookmarkImport, ImportsWhatItCanOfBadFiles) {
    for (const BadCase& c : kBadCases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("bookmark.htm", c.bytes);
        TaskTree tree;
        addRootFolder(tree);
        const NodeId mine = tree.addChild(tree.root(), "C1F", "Mine", IMG_CARPETA);
        tree.setTag(mine, "|||||0");
        tree.setTag(tree.addChild(mine, "P2A", "Kept", IMG_PAGINA), "http://kept/|note||||2");
        const std::string before = describe(tree, mine);

        const ImportResult r = ImportarBookmarks(tree, dir.path());
        EXPECT_EQ(r.status, c.status) << r.detail;
        EXPECT_EQ(describe(tree, mine), before);
        // With no import root, the tree still holds just its root folder, C1F and P2A. Such a case
        // must also expect nothing.
        if (r.root == kNoNode) {
            EXPECT_EQ(tree.size(), 3u);
            EXPECT_STREQ(c.expected, "");
        } else {
            EXPECT_EQ(describe(tree, r.root), c.expected);
        }
    }
}

// P7FFE is already taken, so "A" gets P7FFF, the last sixteen-bit key. After that the import
// stops, dropping "B" and also folder "F", although the C keys still have room. The result still
// counts as imported, with the stop flagged.
TEST(BookmarkImport, StopsAtTheLastSixteenBitNumber) {
    TempDir dir;
    dir.write("bookmarks.html",
              "<H1>B</H1>\n<DL><p>\n<DT><A HREF=\"http://a/\">A</A>\n"
              "<DT><A HREF=\"http://b/\">B</A>\n<DT><H3>F</H3>\n</DL>\n");
    TaskTree tree;
    addRootFolder(tree);
    tree.addChild(tree.root(), "P7FFE", "Almost full", IMG_PAGINA);
    const ImportResult r = ImportarBookmarks(tree, dir.path());
    ASSERT_TRUE(r.imported());
    EXPECT_TRUE(r.stoppedAtKeyLimit);
    EXPECT_EQ(describe(tree, r.root), "C2 \"B\" |||||0\n  P7FFF \"A\" http://a/|||||2\n");
}

// Only the names bookmark.htm and bookmarks.html count, matched whatever their case. When both are
// present, bookmark.htm wins. A folder whose name merely resembles one does not count. With no
// file, the status is NoBookmarkFile and the tree keeps only its root folder.
TEST(BookmarkImport, FindsTheBookmarkFileByName) {
    struct Case {
        std::vector<const char*> files;
        const char* expected;  // nullptr: none
    } cases[] = {
        {{"bookmark.htm"}, "bookmark.htm"},
        {{"bookmarks.html", "notes.txt"}, "bookmarks.html"},
        {{"bookmarks.html", "BOOKMARK.HTM"}, "BOOKMARK.HTM"},
        {{"Bookmarks.Html"}, "Bookmarks.Html"},
        {{"my-bookmarks.html", "bookmarks.txt", "bookmark.ht/dir-not-file"}, nullptr},
    };
    for (const Case& c : cases) {
        TempDir dir;
        for (const char* f : c.files)
            dir.write(f, "<H1>B</H1>\n");
        const auto found = findBookmarkFile(dir.path());
        if (c.expected) {
            ASSERT_TRUE(found) << c.expected;
            EXPECT_EQ(found->filename(), c.expected);
        } else {
            EXPECT_FALSE(found);
            TaskTree tree;
            addRootFolder(tree);
            EXPECT_EQ(ImportarBookmarks(tree, dir.path()).status, ImportStatus::NoBookmarkFile);
            EXPECT_EQ(tree.size(), 1u);
        }
    }
}

// Named references and decimal or hexadecimal numeric ones (x or X) are decoded in one pass, so
// "&amp;amp;" yields "&amp;". Anything unknown, unterminated or malformed stays literal, and so do
// numbers for zero, a surrogate or a code point past the last valid one.
TEST(CharacterReferences, DecodesTheReferencesOfBookmarkFiles) {
    const std::pair<const char*, const char*> cases[] = {
        {"a &amp; b &lt;c&gt; &quot;d&quot; &#39;e&#39; &apos;f&apos;", "a & b <c> \"d\" 'e' 'f'"},
        {"caf&#233; caf&#xE9; caf&#XE9; &#x1F600;", "café café café 😀"},
        {"q=1&amp;r=2&s=3", "q=1&r=2&s=3"},
        {"&amp;amp;", "&amp;"},
        {"AT&T && &amp &unknown; &;", "AT&T && &amp &unknown; &;"},
        {"&#0; &#xD800; &#1114112; &#xZZ; &#;", "&#0; &#xD800; &#1114112; &#xZZ; &#;"},
        {"ends with &", "ends with &"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(decodeCharacterReferences(in), out) << in;
}

}  // namespace
