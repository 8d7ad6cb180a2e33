// tarvelo-cli backups and restore on real data directories, and the day's
// backup that the writing commands keep first.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "platform/InstanceLock.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::CliRun;
using tarvelo::test::TempDir;

namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// Runs the binary named by TARVELO_CLI on the data directory home with these arguments.
CliRun cli(const fs::path& home, const std::vector<std::string>& args) {
    return test::runCli(TARVELO_CLI, home, args);
}

// Today's local date as YYYY-MM-DD, the form the day's backup names carry. buf holds those 10
// characters and the terminating NUL.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &t);
    return buf;
}

// A tree of one folder with n pages, as Tarvelo writes it.
void writeTree(const fs::path& file, int pages, const std::string& rootName = "Root") {
    // The parent is created first, so a backup can be written into home/backups before that folder
    // exists.
    fs::create_directories(file.parent_path());
    TaskTree tree;
    const NodeId root = tree.addRoot("CR", rootName, IMG_RAIZ);
    tree.setExpanded(root, true);
    const NodeId folder = tree.addChild(root, "C2", "Folder", IMG_CARPETA);
    for (int i = 0; i < pages; ++i)
        tree.setTag(
            tree.addChild(folder, hexKey('P', i + 2), "Page " + std::to_string(i), IMG_PAGINA),
            "https://example.org/" + std::to_string(i) + "|||||0");
    // In a void helper, ASSERT returns only from writeTree; the test that called it goes on.
    ASSERT_TRUE(TaskStore(file).guardarTareas(tree).ok);
}

// Each test reads its own Tarvelo.conf, never the user's.
class CliCopias : public ::testing::Test {
  protected:
    // The third argument 1 overwrites any XDG_CONFIG_HOME already set. Each CLI child inherits the
    // value, so it reads dir/config/tarvelo/Tarvelo.conf.
    void SetUp() override { ::setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1); }
    // keep(15) lets the day's backup be made, and keep(0) turns backups off.
    void keep(int n) {
        dir.write("config/tarvelo/Tarvelo.conf", "[Backups]\nKept=" + std::to_string(n) + "\n");
    }
    // dir is declared before home because home is built from dir, and members are initialised in
    // declaration order.
    TempDir dir;
    fs::path home = dir / "home";
};

}  // namespace

// The day's backup is made before an import and a repair write, holding the
// file as it was; with no backups kept, none is made.
TEST_F(CliCopias, WritingCommandsKeepTheDaysBackupFirst) {
    dir.write("Favs/page.url", "[InternetShortcut]\r\nURL=https://example.org/fav\r\n");
    // The path is relative to dir, the form dir.read takes.
    const std::string backup = "home/backups/Tareas-" + today() + ".mwl";
    const struct {
        const char* name;
        std::vector<std::string> args;
        bool damaged;
    } commands[] = {
        {"import", {"import-favorites", (dir / "Favs").string()}, false},
        {"repair", {"check", "--repair"}, true},
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        // Each command starts from a fresh three-page tree, with no backups from the previous
        // command.
        writeTree(home / "Tareas.mwl", 3);
        // The appended byte damages the file, so check --repair has something to write.
        if (c.damaged)
            dir.write("home/Tareas.mwl", dir.read("home/Tareas.mwl") + "x");
        const std::string before = dir.read("home/Tareas.mwl");
        keep(15);
        const CliRun r = cli(home, c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(dir.read(backup), before);
        EXPECT_NE(dir.read("home/Tareas.mwl"), before);

        // The second half repeats the command with Kept=0. Not even the backups folder may appear.
        fs::remove_all(home / "backups");
        keep(0);
        writeTree(home / "Tareas.mwl", 3);
        if (c.damaged)
            dir.write("home/Tareas.mwl", dir.read("home/Tareas.mwl") + "x");
        EXPECT_EQ(cli(home, c.args).status, 0);
        EXPECT_FALSE(fs::exists(home / "backups"));
    }
}

// The listing, then a restore by the name it shows: the tree of the backup
// comes back, and the tree it replaced is kept as a backup of its own.
TEST_F(CliCopias, BackupsAreListedAndRestored) {
    writeTree(home / "Tareas.mwl", 3);
    writeTree(home / "backups/Tareas-2025-03-01.mwl", 7, "Old root");
    writeTree(home / "backups/Tareas-2025-03-02.mwl", 1);
    // Cutting the 03-02 backup to its first 40 bytes damages it. The listing must then show 40
    // bytes, no folders, no pages and the reader's message.
    dir.write("home/backups/Tareas-2025-03-02.mwl",
              dir.read("home/backups/Tareas-2025-03-02.mwl").substr(0, 40));
    const std::string current = dir.read("home/Tareas.mwl");

    const CliRun list = cli(home, {"backups"});
    EXPECT_EQ(list.status, 0) << list.err;
    EXPECT_TRUE(contains(list.out,
                         "2025-03-02           Tareas-2025-03-02.mwl  40 bytes, 0 "
                         "folders, 0 pages, damaged\n    The file ends inside"))
        << list.out;
    // The newer date is listed first.
    EXPECT_LT(list.out.find("Tareas-2025-03-02.mwl"), list.out.find("Tareas-2025-03-01.mwl"));
    // The byte count comes from the file itself, so the test does not depend on the exact
    // encoding.
    EXPECT_TRUE(contains(list.out,
                         "Tareas-2025-03-01.mwl  " +
                             std::to_string(fs::file_size(home / "backups/Tareas-2025-03-01.mwl")) +
                             " bytes, 1 folder, 7 pages\n"))
        << list.out;
    const CliRun json = cli(home, {"backups", "--json"});
    EXPECT_EQ(json.status, 0);
    EXPECT_TRUE(contains(json.out, "\"file\": \"Tareas-2025-03-01.mwl\"")) << json.out;
    EXPECT_TRUE(contains(json.out, "\"time\": null, \"beforeRestore\": false")) << json.out;
    EXPECT_TRUE(contains(json.out, "\"folders\": 1, \"pages\": 7, \"damaged\": false"));

    const CliRun restore = cli(home, {"restore", "Tareas-2025-03-01.mwl"});
    EXPECT_EQ(restore.status, 0) << restore.err;
    EXPECT_TRUE(contains(restore.out, "Restored Tareas-2025-03-01.mwl: 1 folder, 7 pages\n"));
    EXPECT_EQ(dir.read("home/Tareas.mwl"), dir.read("home/backups/Tareas-2025-03-01.mwl"));
    // Only the 03-01 backup has the root "Old root", so dump showing it proves that tree came
    // back.
    EXPECT_TRUE(contains(cli(home, {"dump"}).out, "\"Old root\""));
    fs::path kept;
    // The copy of the replaced tree is found by the "-before-restore" in its name. If more than
    // one matched, the last one seen would be kept.
    for (const auto& e : fs::directory_iterator(home / "backups"))
        if (contains(e.path().filename().string(), "-before-restore"))
            kept = e.path();
    ASSERT_FALSE(kept.empty());
    EXPECT_TRUE(contains(kept.filename().string(), "Tareas-" + today() + "-"));
    EXPECT_EQ(dir.read("home/backups/" + kept.filename().string()), current);
    EXPECT_TRUE(contains(restore.out, kept.string()));
    EXPECT_TRUE(contains(cli(home, {"backups"}).out, kept.filename().string()));

    // The restore of the kept tree gives back the tree as it was.
    EXPECT_EQ(cli(home, {"restore", kept.string()}).status, 0);
    EXPECT_EQ(dir.read("home/Tareas.mwl"), current);
}

// Nothing is written while Tarvelo runs, nor from what is no task tree.
TEST_F(CliCopias, ARestoreIsRefusedWhenItCannotBeDone) {
    writeTree(home / "Tareas.mwl", 3);
    writeTree(home / "backups/Tareas-2025-03-01.mwl", 7);
    // page.html lies outside home and holds no tree, for the "no tree" case.
    dir.write("page.html", "<html>no tree</html>");
    const std::string current = dir.read("home/Tareas.mwl");
    const struct {
        const char* name;
        bool tarveloRuns;
        std::string file;
        std::string says;
    } cases[] = {
        {"Tarvelo runs", true, "Tareas-2025-03-01.mwl", "Close Tarvelo and run the command again."},
        {"no such file", false, "Tareas-2024-01-01.mwl", "there is no file Tareas-2024-01-01.mwl"},
        {"no tree", false, (dir / "page.html").string(), "holds no task tree"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A lock on home is made in each case, but it is acquired only in the "Tarvelo runs" case.
        platform::InstanceLock lock(home);
        if (c.tarveloRuns) {
            ASSERT_EQ(lock.tryAcquire(), platform::InstanceLock::Result::Acquired);
        }
        const CliRun r = cli(home, {"restore", c.file});
        // Every refusal exits 1, explains itself on stderr, prints nothing on stdout and leaves
        // Tareas.mwl as it was.
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(contains(r.err, c.says)) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(dir.read("home/Tareas.mwl"), current);
        // backups must still hold only the 03-01 file, so a refused restore keeps no copy of the
        // tree it did not replace.
        for (const auto& e : fs::directory_iterator(home / "backups"))
            EXPECT_EQ(e.path().filename(), "Tareas-2025-03-01.mwl");
    }
}
