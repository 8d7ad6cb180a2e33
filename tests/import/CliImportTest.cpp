// Runs the built tarvelo-cli import commands on a data directory of their own.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ImportTestTree.h"
#include "common/SafeFile.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::CliRun;
using tarvelo::test::dataFile;
using tarvelo::test::describe;
using tarvelo::test::TempDir;

namespace {

// Runs the binary named by TARVELO_CLI, passing this test's own `dir/home` folder to runCli, so
// every command in one test reads and writes the same `Tareas.mwl` under the temporary directory.
CliRun cli(const TempDir& dir, const std::vector<std::string>& args) {
    return tarvelo::test::runCli(TARVELO_CLI, dir / "home", args);
}

// Reads a saved tree file into a fresh TaskTree. A damaged load fails the test without stopping
// it, and the tree is still returned so the caller can check its nodes.
TaskTree loadTree(const fs::path& file) {
    TaskTree tree;
    TaskStore store(file);
    const TareasLoad load = store.cargarTareas(tree, "CR");
    EXPECT_FALSE(load.damaged());
    return tree;
}

// The first import into an empty tree takes key C2. Its four folder nodes (the import root plus
// the 3 counted folders) use C2 to C5, so the favourites import that follows gets C6.
TEST(CliImport, ImportsAndSavesThroughTheSafeSave) {
    TempDir dir;
    const CliRun bookmarks = cli(dir, {"import-bookmarks", dataFile("import/chromium").string()});
    ASSERT_EQ(bookmarks.status, 0) << bookmarks.err;
    // Only the text before " from " is compared, because the path of the bookmark file found in
    // the fixture follows it.
    EXPECT_EQ(bookmarks.out.substr(0, bookmarks.out.find(" from ")),
              "Imported C2 \"Bookmarks\": 3 folders, 2 pages");
    const CliRun favourites = cli(dir, {"import-favorites", dataFile("import/favoritos").string()});
    ASSERT_EQ(favourites.status, 0) << favourites.err;
    EXPECT_EQ(favourites.out, "Imported C6 \"favoritos\": 3 folders, 4 pages\n");

    // Reloading the saved file checks that both saves wrote a loadable tree holding the second
    // import.
    const TaskTree tree = loadTree(dir / "home/Tareas.mwl");
    ASSERT_NE(tree.find("C6"), kNoNode);
    EXPECT_EQ(
        describe(tree, tree.find("C2"), false),
        "\"Bookmarks\" |||||0\n"
        "  \"Bookmarks bar\" |||||0\n"
        "    \"Example Domain\" https://www.example.com/|||||2\n"
        "    \"Work\" |||||0\n"
        "      \"Open issues 'new'\" https://tracker.example/issues?state=open&sort=new|||||2\n"
        "  \"Other bookmarks\" |||||0\n");
    // No temporary files may remain in the home folder once both saves are done.
    EXPECT_TRUE(test::temporaryFilesIn(dir / "home").empty());
}

TEST(CliImport, KeepsADamagedTreeFileBeforeSaving) {
    TempDir dir;
    ASSERT_EQ(cli(dir, {"import-bookmarks", dataFile("import/chromium").string()}).status, 0);
    // Cut the file inside its last record.
    std::string damaged = dir.read("home/Tareas.mwl");
    // The second import must still succeed. It must name the backup on stderr and keep the damaged
    // bytes there unchanged, while the new save holds both the C2 read back from the cut file and
    // the new C6.
    damaged.resize(damaged.size() - 3);
    dir.write("home/Tareas.mwl", damaged);

    const CliRun r = cli(dir, {"import-favorites", dataFile("import/favoritos").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Tareas.mwl.bak"), std::string::npos) << r.err;
    EXPECT_EQ(dir.read("home/Tareas.mwl.bak"), damaged);
    const TaskTree tree = loadTree(dir / "home/Tareas.mwl");
    EXPECT_NE(tree.find("C2"), kNoNode);
    const NodeId imported = tree.find("C6");
    ASSERT_NE(imported, kNoNode);
    EXPECT_EQ(tree.node(imported).text, "favoritos");
}

// A base tree is saved first. Each case must then exit 1 for a bad folder or 2 for a wrong
// argument count, with the given message on stderr, nothing on stdout, and a `Tareas.mwl` byte for
// byte as before.
TEST(CliImport, RefusesBadFoldersAndLeavesTheTreeAlone) {
    TempDir dir;
    ASSERT_EQ(cli(dir, {"import-bookmarks", dataFile("import/netscape").string()}).status, 0);
    const std::string before = dir.read("home/Tareas.mwl");
    const fs::path file = dir.write("file.txt", "text");
    const fs::path empty = dir / "empty";
    fs::create_directory(empty);
    // The folder holds a Bookmarks file whose JSON stops after its first key; parent_path gives
    // the folder that is passed to the command.
    const fs::path damaged = dir.write("damaged/Bookmarks", "{\"roots\": {").parent_path();
    // Two profiles, each with a Bookmarks file, make the choice ambiguous. The expected message
    // lists the profile path ending in "/Profile 1'" and a line end.
    const fs::path several = dir / "several";
    dir.write("several/Default/Bookmarks", "{}");
    dir.write("several/Profile 1/Bookmarks", "{}");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"import-bookmarks", (dir / "missing").string()}, 1, "no such folder"},
        {{"import-favorites", file.string()}, 1, "not a folder"},
        {{"import-bookmarks", empty.string()}, 1, "no bookmark file"},
        {{"import-bookmarks", damaged.string()}, 1, "no JSON document"},
        {{"import-bookmarks", several.string()}, 1, "/Profile 1'\n"},
        {{"import-favorites"}, 2, "give exactly one folder"},
        {{"import-bookmarks", "a", "b"}, 2, "give exactly one folder"},
    };
    for (const auto& c : cases) {
        // The last argument names the case. For the cases without a folder, that is the command
        // name.
        SCOPED_TRACE(c.args.back());
        const CliRun r = cli(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("home/Tareas.mwl"), before);
    }
}

// Given the folder above Default, the command finds `Default/Bookmarks` and prints that file's
// path after " from ".
TEST(CliImport, ImportsAChromiumProfileFromTheFolderAboveIt) {
    TempDir dir;
    const CliRun r = cli(dir, {"import-bookmarks", dataFile("import/chromium-profile").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Imported C2 \"Bookmarks\": 4 folders, 6 pages from " +
                         dataFile("import/chromium-profile/Default/Bookmarks").string() + "\n");
}

TEST(CliExport, WritesABookmarkFileThatImportsBack) {
    TempDir dir;
    ASSERT_EQ(cli(dir, {"import-bookmarks", dataFile("import/chromium-profile").string()}).status,
              0);
    const std::string tree = dir.read("home/Tareas.mwl");
    fs::create_directories(dir / "out");
    const CliRun all = cli(dir, {"export-bookmarks", (dir / "out/bookmarks.html").string()});
    ASSERT_EQ(all.status, 0) << all.err;
    // The root's name is the language's (field 0 of message 109).
    EXPECT_TRUE(all.out.starts_with("Exported CR \"")) << all.out;
    EXPECT_TRUE(all.out.ends_with("\": 5 folders, 6 pages to " +
                                  (dir / "out/bookmarks.html").string() + "\n"))
        << all.out;
    EXPECT_TRUE(
        dir.read("out/bookmarks.html").starts_with("<!DOCTYPE NETSCAPE-Bookmark-file-1>\r\n"));
    // The tree file is compared byte for byte to show that exporting leaves it unchanged.
    EXPECT_EQ(dir.read("home/Tareas.mwl"), tree) << "the export only reads";

    const CliRun one =
        cli(dir, {"export-bookmarks", "--folder", "C2", (dir / "bar/bookmark.htm").string()});
    // Export into a missing folder must fail rather than create `bar/`.
    EXPECT_NE(one.status, 0) << "no folder bar/ yet";
    fs::create_directories(dir / "bar");
    ASSERT_EQ(cli(dir, {"export-bookmarks", "--folder", "C2", (dir / "bar/bookmark.htm").string()})
                  .status,
              0);
    // Importing the folder that holds the exported `bookmark.htm` adds a new folder to the tree.
    const CliRun back = cli(dir, {"import-bookmarks", (dir / "bar").string()});
    ASSERT_EQ(back.status, 0) << back.err;
    const TaskTree t = loadTree(dir / "home/Tareas.mwl");
    // "Imported " is 9 characters, so the new key runs from offset 9 to the next space. For
    // example, "Imported C7 …" gives "C7", whose subtree must match C2's.
    EXPECT_EQ(describe(t, t.find("C2"), false),
              describe(t, t.find(back.out.substr(9, back.out.find(' ', 9) - 9)), false));
}

// Usage errors exit 2 and problems with the target or folder exit 1. No case may print to stdout,
// create `x.html` or change the tree file.
TEST(CliExport, RefusesWhatItCannotWrite) {
    TempDir dir;
    ASSERT_EQ(cli(dir, {"import-bookmarks", dataFile("import/netscape").string()}).status, 0);
    const std::string before = dir.read("home/Tareas.mwl");
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"export-bookmarks"}, 2, "give the bookmark file"},
        {{"export-bookmarks", "a.html", "b.html"}, 2, "exactly one file"},
        {{"export-bookmarks", "a.html", "--folder"}, 2, "--folder needs"},
        {{"export-bookmarks", "--bogus", "a.html"}, 2, "unknown argument"},
        {{"export-bookmarks", (dir / "x.html").string(), "--folder", "P2"}, 1, "no folder"},
        {{"export-bookmarks", (dir / "x.html").string(), "--folder", "C99"}, 1, "no folder"},
        {{"export-bookmarks", dir.path().string()}, 1, "is a folder"},
        {{"export-bookmarks", (dir / "home/Tareas.mwl").string()}, 1, "data files"},
    };
    // P2 and C99 both give "no folder", since neither names a folder in this tree. The last case
    // refuses to overwrite the tree's own data file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliRun r = cli(dir, c.args);
        EXPECT_EQ(r.status, c.status);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(fs::exists(dir / "x.html"));
        EXPECT_EQ(dir.read("home/Tareas.mwl"), before);
    }
}

}  // namespace
