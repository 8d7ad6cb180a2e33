/*
 * Tests the import of a favourites folder of ".url" shortcut files into a TaskTree through
 * ImportarFavoritosIE, and the two text readers shortcutAddress and channelAddress. Each import
 * test starts from a tree holding only the root from addRootFolder, imports a fixture or a folder
 * written into a TempDir, and checks the describe output together with the keys and counts in the
 * ImportResult. Folder keys take the letter C and page keys P, each followed by a hex number. New
 * numbers continue above the highest one in use and end at 7FFF.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "ImportTestTree.h"
#include "import/ImportarBookmarks.h"
#include "import/ImportarFavoritosIE.h"
#include "import/ShortcutFile.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::addRootFolder;
using tarvelo::test::dataFile;
using tarvelo::test::describe;
using tarvelo::test::TempDir;

namespace {

// One run of the key-numbering test: whether two keys are added to the root first, and the
// describe text the import must then produce.
struct KeyCase {
    const char* name;
    bool existingKeys;  // C1F "Zed" and P2A "Alpha" under the root
    const char* expected;
};

// The fixture holds a shortcut and a folder both named News, a channel in
// Sports, a ".URL" and a text file that are ignored, a shortcut without an
// address, one whose URL= line has no line end, and shortcuts with CR LF and
// with LF line ends. Entries of one folder are numbered in name order.
const KeyCase kKeyCases[] = {
    {"empty tree", false,
     "C2 \"favoritos\" |||||0\n"
     "  C3 \"Empty\" |||||0\n"
     "  C4 \"News\" |||||0\n"
     "    P4 \"World\" http://news.example/world?a=1&b=2|||||2\n"
     "  C5 \"Sports\" |||||0\n"
     "    P5 \"Sports\" http://sports.example/channel.cdf|||||2\n"
     "  P2 \"CutOff\" http://cut.example/end|||||2\n"
     "  P3 \"News\" http://news.example/|||||2\n"},
    {"keys C1F and P2A in use", true,
     "C20 \"favoritos\" |||||0\n"
     "  C21 \"Empty\" |||||0\n"
     "  C22 \"News\" |||||0\n"
     "    P2D \"World\" http://news.example/world?a=1&b=2|||||2\n"
     "  C23 \"Sports\" |||||0\n"
     "    P2E \"Sports\" http://sports.example/channel.cdf|||||2\n"
     "  P2B \"CutOff\" http://cut.example/end|||||2\n"
     "  P2C \"News\" http://news.example/|||||2\n"},
};

// In an empty tree, folder and page numbers both start at 2. With C1F and P2A in use they continue
// at C20 and P2B, one above the highest number already used for each letter.
TEST(FavouritesImport, NumbersKeysAboveThoseInUseAndOrdersTheTopLevels) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        TaskTree tree;
        addRootFolder(tree);
        if (c.existingKeys) {
            tree.addChild(tree.root(), "P2A", "Alpha", IMG_PAGINA);
            tree.addChild(tree.root(), "C1F", "Zed", IMG_CARPETA);
        }
        const ImportResult r = ImportarFavoritosIE(tree, dataFile("import/favoritos"));
        ASSERT_EQ(r.status, ImportStatus::Imported);
        EXPECT_EQ(describe(tree, r.root), c.expected);
        EXPECT_EQ(r.rootKey, tree.node(r.root).key);
        EXPECT_EQ(r.folders, 3);
        EXPECT_EQ(r.pages, 4);
        // The numbers used here stay far below 7FFF, so the limit is never reached.
        EXPECT_FALSE(r.stoppedAtKeyLimit);

        // The root's children: folders first, each group alphabetical.
        std::string top;
        for (NodeId id : tree.node(tree.root()).children)
            top += tree.node(id).text + ";";
        // The imported folder sorts before "Zed" even though it was added after it.
        EXPECT_EQ(top, c.existingKeys ? "favoritos;Zed;Alpha;" : "favoritos;");

        // Folders get the closed and open folder images and pages get the page image; neither has
        // a selected image.
        const TaskNode& folder = tree.node(tree.find(c.existingKeys ? "C22" : "C4"));
        EXPECT_EQ(folder.image, IMG_CARPETA);
        EXPECT_EQ(folder.expandedImage, IMG_CARPETA_ABIERTA);
        EXPECT_FALSE(folder.selectedImage);
        const TaskNode& page = tree.node(tree.find(c.existingKeys ? "P2B" : "P2"));
        EXPECT_EQ(page.image, IMG_PAGINA);
        EXPECT_FALSE(page.selectedImage);
    }
}

// The first copy uses C2 to C5 and P2 to P5, so the second starts at C6 and P6. Keyless describe
// output shows both copies have the same content.
TEST(FavouritesImport, SecondImportGivesAnIndependentCopy) {
    TaskTree tree;
    addRootFolder(tree);
    const ImportResult first = ImportarFavoritosIE(tree, dataFile("import/favoritos"));
    const ImportResult second = ImportarFavoritosIE(tree, dataFile("import/favoritos"));
    ASSERT_TRUE(second.imported());
    EXPECT_EQ(first.rootKey, "C2");
    EXPECT_EQ(second.rootKey, "C6");
    EXPECT_EQ(tree.node(tree.find("P6")).parent, second.root);
    EXPECT_EQ(describe(tree, first.root, false), describe(tree, second.root, false));
}

// Names and contents in Windows-1252, a symbolic link back up and one to the
// folder itself, a link to nothing.
TEST(FavouritesImport, ReadsEitherEncodingAndFollowsLinksOnce) {
    TempDir dir;
    dir.write("fav/Caf\xe9/R\xe9sum\xe9.url", "[InternetShortcut]\nURL=http://x.example/caf\xe9\n");
    // Links to ".." and "." each appear once as an empty folder instead of being walked into a
    // loop. The dangling link adds nothing.
    fs::create_directory_symlink("..", dir / "fav/Caf\xe9/back");
    fs::create_directory_symlink(".", dir / "fav/Caf\xe9/self");
    fs::create_symlink("nowhere.url", dir / "fav/Dangling.url");
    // This shortcut uses bare CR line ends.
    dir.write("fav/Plain.url", "[InternetShortcut]\rURL=http://plain.example/\r");

    TaskTree tree;
    addRootFolder(tree);
    // A trailing slash still yields the folder name "fav".
    const ImportResult r = ImportarFavoritosIE(tree, dir / "fav/");
    ASSERT_TRUE(r.imported());
    EXPECT_EQ(describe(tree, r.root),
              "C2 \"fav\" |||||0\n"
              "  C3 \"Café\" |||||0\n"
              "    C4 \"back\" |||||0\n"
              "    P3 \"Résumé\" http://x.example/café|||||2\n"
              "    C5 \"self\" |||||0\n"
              "  P2 \"Plain\" http://plain.example/|||||2\n");
}

// Special files named like shortcuts are skipped as unreadable ones are, at
// once (a FIFO is not waited on, a device not read without end), and so is a
// shortcut far larger than any; the good shortcut beside them is imported.
TEST(FavouritesImport, SkipsWhatIsNoShortcutFileOfASensibleSize) {
    // The Channel folder is kept but left empty, because its desktop.ini is a FIFO and
    // `Random.ini` links to /dev/urandom, so no channel address is read.
    TempDir dir;
    dir.write("fav/Good.url", "[InternetShortcut]\r\nURL=http://good.example/\r\n");
    ASSERT_EQ(::mkfifo((dir / "fav/Fifo.url").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "fav/Zero.url");
    fs::create_directory(dir / "fav/Channel");
    ASSERT_EQ(::mkfifo((dir / "fav/Channel/desktop.ini").c_str(), 0644), 0);
    fs::create_symlink("/dev/urandom", dir / "fav/Channel/Random.ini");
    // Sparse: a gigabyte that takes no room on the disk.
    dir.write("fav/Huge.url", "[InternetShortcut]\r\nURL=http://huge.example/\r\n");
    // 1 << 30 bytes is one gibibyte.
    fs::resize_file(dir / "fav/Huge.url", std::uintmax_t{1} << 30);

    TaskTree tree;
    addRootFolder(tree);
    const ImportResult r = ImportarFavoritosIE(tree, dir / "fav");
    ASSERT_TRUE(r.imported());
    EXPECT_EQ(describe(tree, r.root),
              "C2 \"fav\" |||||0\n"
              "  C3 \"Channel\" |||||0\n"
              "  P2 \"Good\" http://good.example/|||||2\n");
}

// With P7FFE in use, only P7FFF is left for pages (7FFF is 32767). So one page is imported and the
// import stops with a detail message.
TEST(FavouritesImport, StopsAtTheLastSixteenBitNumber) {
    TaskTree tree;
    addRootFolder(tree);
    tree.addChild(tree.root(), "P7FFE", "Almost full", IMG_PAGINA);
    const ImportResult r = ImportarFavoritosIE(tree, dataFile("import/favoritos"));
    ASSERT_TRUE(r.imported());
    EXPECT_TRUE(r.stoppedAtKeyLimit);
    EXPECT_FALSE(r.detail.empty());
    EXPECT_EQ(r.pages, 1);
    EXPECT_NE(tree.find("P7FFF"), kNoNode);
    std::size_t pages = 0;
    tree.forEachInCollectionOrder([&](NodeId id) { pages += tree.node(id).isPage(); });
    // Only the existing page and P7FFF count, which shows the numbers did not wrap back to low
    // values.
    EXPECT_EQ(pages, 2u);  // nothing wrapped round to a low number

    TaskTree full;
    addRootFolder(full);
    // With C7FFF taken, no folder key is left even for the import's own root. The import reports
    // KeysExhausted, and the tree keeps its 2 nodes.
    full.addChild(full.root(), "C7FFF", "Full", IMG_CARPETA);
    const ImportResult none = ImportarFavoritosIE(full, dataFile("import/favoritos"));
    EXPECT_EQ(none.status, ImportStatus::KeysExhausted);
    EXPECT_EQ(full.size(), 2u);
}

// Both importers give NotAFolder for a plain file and for a missing path, and add nothing beyond
// the root.
TEST(Import, RefusesAPathThatIsNoFolder) {
    TempDir dir;
    const fs::path file = dir.write("bookmark.htm", "<H1>B</H1>\n");
    for (const fs::path& p : {file, dir / "missing"}) {
        SCOPED_TRACE(p.string());
        TaskTree tree;
        addRootFolder(tree);
        EXPECT_EQ(ImportarFavoritosIE(tree, p).status, ImportStatus::NotAFolder);
        EXPECT_EQ(ImportarBookmarks(tree, p).status, ImportStatus::NotAFolder);
        EXPECT_EQ(tree.size(), 1u);
    }
}

struct AddressCase {
    const char* text;
    const char* expected;  // nullptr: no address
};

// Section and key names match regardless of case, and CR LF, LF or bare CR can end a line. A final
// line without an end still counts. Only the URL key inside [InternetShortcut] counts; BASEURL,
// ORIGURL, FeedUrl and URL keys in other sections do not.
TEST(ShortcutFile, TakesTheUrlKeyOfItsSection) {
    const AddressCase cases[] = {
        {"[InternetShortcut]\r\nURL=http://a.example/\r\n", "http://a.example/"},
        {"[InternetShortcut]\nURL=http://a.example/\n", "http://a.example/"},
        {"[InternetShortcut]\rURL=http://a.example/\r", "http://a.example/"},
        {"[InternetShortcut]\nURL=http://a.example/b", "http://a.example/b"},
        {"[internetshortcut]\nurl=http://lower.example/\n", "http://lower.example/"},
        {"[DEFAULT]\nBASEURL=http://base.example/\n[InternetShortcut]\nURL=http://real.example/\n",
         "http://real.example/"},
        {"[InternetShortcut]\r\nORIGURL=http://orig.example/\r\nURL=http://real.example/\r\n",
         "http://real.example/"},
        {"[InternetShortcut]\r\nFeedUrl=http://feed.example/\r\nURL=http://real.example/\r\n",
         "http://real.example/"},
        {"[Other]\nURL=http://elsewhere.example/\n[InternetShortcut]\nIconIndex=0\n", nullptr},
        {"URL=http://no-section.example/\n", nullptr},
        {"", nullptr},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = shortcutAddress(c.text);
        if (c.expected)
            EXPECT_EQ(address, std::string(c.expected));
        else
            EXPECT_FALSE(address);
    }
}

// Only CDFURL inside [Channel] is taken, and the address ends at the first CR or LF or at the end
// of the text; a URL key there gives nothing.
TEST(ShortcutFile, TakesTheChannelAddressToItsLineEnd) {
    const AddressCase cases[] = {
        {"[.ShellClassInfo]\r\nConfirmFileOp=0\r\n[Channel]\r\nCDFURL=http://c.example/x.cdf\r\n",
         "http://c.example/x.cdf"},
        {"[channel]\ncdfurl=http://c.example/y", "http://c.example/y"},
        {"[Channel]\rCDFURL=http://c.example/z\rOther=1\r", "http://c.example/z"},
        {"[Other]\nCDFURL=http://c.example/\n", nullptr},
        {"[Channel]\nURL=http://c.example/\n", nullptr},
    };
    for (const AddressCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto address = channelAddress(c.text);
        if (c.expected)
            EXPECT_EQ(address, std::string(c.expected));
        else
            EXPECT_FALSE(address);
    }
}

}  // namespace
