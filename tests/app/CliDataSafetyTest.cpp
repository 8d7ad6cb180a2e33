// tarvelo-cli on a data directory in bad shape or in use: special files and
// links in place of data files, the lock of a running Tarvelo, two writing
// commands at once, a file-size limit.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/InstanceLock.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "tree/TaskStore.h"

namespace fs = std::filesystem;
using namespace tarvelo;
using tarvelo::test::CliRun;
using tarvelo::test::shellWord;
using tarvelo::test::TempDir;

namespace {

bool contains(const std::string& text, std::string_view part) {
    return text.find(part) != std::string::npos;
}

// A data directory with a healthy tree of n pages.
void writeTree(const fs::path& home, int pages) {
    fs::create_directories(home);
    TaskTree tree;
    const NodeId root = tree.addRoot("CR", "Root", IMG_RAIZ);
    for (int i = 0; i < pages; ++i)
        tree.addChild(root, hexKey('P', i + 2), "Page number " + std::to_string(i), IMG_PAGINA);
    ASSERT_TRUE(TaskStore(home / "Tareas.mwl").guardarTareas(tree).ok);
}

// A favourites folder of one shortcut.
fs::path favourites(const TempDir& dir, const std::string& name) {
    dir.write(name + "/page.url", "[InternetShortcut]\r\nURL=https://example.org/" + name + "\r\n");
    return dir / name;
}

// Runs tarvelo-cli through the shell, with a limit or a deadline before it.
CliRun cliIn(const std::string& prefix, const fs::path& home, const std::string& args) {
    const TempDir io;
    const std::string cmd = prefix + " " + shellWord(TARVELO_CLI) + " --home " +
                            shellWord(home.string()) + " " + args + " >" +
                            shellWord((io / "out").string()) + " 2>" +
                            shellWord((io / "err").string()) + "; echo $?";
    const auto r = test::run(cmd);
    CliRun out;
    out.status = std::stoi(r.output);
    out.out = io.read("out");
    out.err = io.read("err");
    return out;
}

// Reading never waits on a FIFO nor reads a device without end: what is in
// place of a data or language file is told as that file's problem.
TEST(CliDataSafety, SpecialFilesInPlaceOfDataFilesAreToldNeverWaitedOn) {
    struct Case {
        const char* file;
        bool fifo;  // else a link to /dev/zero
        const char* told;
    };
    const Case cases[] = {
        {"Cfg.mwl", true, "Cfg.mwl: it is a FIFO"},
        {"Cfg.mwl", false, "Cfg.mwl: it is a device"},
        {"Tvl.ini", true, "Tvl.ini: it is a FIFO"},
        {"ExeIni.mwl", false, "ExeIni.mwl: it is a device"},
        {"Tareas.mwl", true, "Tareas.mwl: it is a FIFO"},
        {"Tra/TVL_Espm.txt", true, nullptr},
        {"Tra/TVL_Espm.txt", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.fifo ? " FIFO" : " /dev/zero"));
        TempDir dir;
        const fs::path home = dir / "home";
        writeTree(home, 3);
        fs::create_directories(home / "Tra");
        fs::remove(home / c.file);
        if (c.fifo)
            ASSERT_EQ(::mkfifo((home / c.file).c_str(), 0644), 0);
        else
            fs::create_symlink("/dev/zero", home / c.file);
        // The deadline ends a command that waits; its status is then 124.
        const CliRun check = cliIn("timeout 20", home, "check");
        const CliRun dump = cliIn("timeout 20", home, "dump --json");
        if (c.told) {
            EXPECT_EQ(check.status, 1) << check.err;
            EXPECT_TRUE(contains(check.out, c.told)) << check.out;
        } else {
            // The messages are missing: ids stand for their texts.
            EXPECT_EQ(check.status, 0) << check.out << check.err;
        }
        if (std::string_view(c.file) == "Tareas.mwl") {
            EXPECT_EQ(dump.status, 1);
            EXPECT_TRUE(contains(dump.err, c.told)) << dump.err;
        } else {
            EXPECT_EQ(dump.status, 0) << dump.err;
            EXPECT_TRUE(contains(dump.out, "Page number 2"));
        }
    }
}

// A data file that is a link to nowhere (or a loop) is that file's problem,
// not a missing file, and a repair writes nothing over it.
TEST(CliDataSafety, ALinkToNowhereIsToldAndNeverWrittenOver) {
    for (const bool loop : {false, true}) {
        SCOPED_TRACE(loop ? "loop" : "dangling");
        TempDir dir;
        const fs::path home = dir / "home";
        fs::create_directories(home);
        if (loop) {
            fs::create_symlink("Tareas.mwl", home / "Tareas.mwl");
        } else {
            fs::create_directories(dir / "synced");
            fs::create_symlink(dir / "synced/Tareas.mwl", home / "Tareas.mwl");
        }
        const CliRun check = test::runCli(TARVELO_CLI, home, {"check", "--repair"});
        EXPECT_EQ(check.status, 1);
        EXPECT_TRUE(contains(check.out, loop ? "Tareas.mwl: it is a symbolic link that loops"
                                             : "Tareas.mwl: it is a symbolic link to " +
                                                   (dir / "synced/Tareas.mwl").string()))
            << check.out;
        EXPECT_FALSE(contains(check.out, "Tareas.mwl: missing")) << check.out;
        EXPECT_TRUE(fs::is_symlink(home / "Tareas.mwl"));
        EXPECT_FALSE(fs::exists(dir / "synced/Tareas.mwl"));

        const CliRun dump = test::runCli(TARVELO_CLI, home, {"dump"});
        EXPECT_EQ(dump.status, 1);
        EXPECT_TRUE(contains(dump.err, "Tareas.mwl: it is a symbolic link")) << dump.err;

        const CliRun import = test::runCli(TARVELO_CLI, home,
                                           {"import-favorites", favourites(dir, "Links").string()});
        EXPECT_EQ(import.status, 1);
        EXPECT_TRUE(fs::is_symlink(home / "Tareas.mwl"));
        EXPECT_FALSE(fs::exists(dir / "synced/Tareas.mwl"));
    }
}

// A process that holds the data directory's lock, as a running Tarvelo does,
// until it is ended.
class LockHolder {
  public:
    explicit LockHolder(const fs::path& home) {
        int ready[2], hold[2];
        EXPECT_EQ(::pipe2(ready, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(hold, O_CLOEXEC), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            platform::InstanceLock lock(home);
            const char c = lock.tryAcquire() == platform::InstanceLock::Result::Acquired ? 1 : 0;
            [[maybe_unused]] auto n = ::write(ready[1], &c, 1);
            char end;
            while (::read(hold[0], &end, 1) > 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        char c = 0;
        EXPECT_EQ(::read(ready[0], &c, 1), 1);
        EXPECT_EQ(c, 1);
        ::close(ready[0]);
    }
    ~LockHolder() {
        ::close(hold_);
        ::waitpid(pid_, nullptr, 0);
    }

  private:
    pid_t pid_ = -1;
    int hold_ = -1;
};

// While Tarvelo runs, the writing commands refuse (it would write its own
// tree over theirs) and say how to do it; reading commands go on.
TEST(CliDataSafety, WritingCommandsRefuseWhileTarveloRuns) {
    TempDir dir;
    const fs::path home = dir / "home";
    writeTree(home, 3);
    dir.write("home/Tareas.mwl", dir.read("home/Tareas.mwl") + "x");  // damaged: a repair writes
    const std::string before = dir.read("home/Tareas.mwl");
    const fs::path folder = favourites(dir, "Favs");
    {
        LockHolder tarvelo(home);
        const CliRun import =
            test::runCli(TARVELO_CLI, home, {"import-favorites", folder.string()});
        EXPECT_EQ(import.status, 1);
        EXPECT_TRUE(contains(import.err,
                             "Tarvelo (or another tarvelo-cli command that writes) is "
                             "using"))
            << import.err;
        EXPECT_TRUE(contains(import.err,
                             "Close Tarvelo and run the command again, or import "
                             "with Tarvelo's Import command."));
        EXPECT_EQ(import.out, "");
        const CliRun repair = test::runCli(TARVELO_CLI, home, {"check", "--repair"});
        EXPECT_EQ(repair.status, 1);
        EXPECT_TRUE(contains(repair.err, "Close Tarvelo and run the repair again.")) << repair.err;
        EXPECT_EQ(dir.read("home/Tareas.mwl"), before);
        EXPECT_FALSE(fs::exists(home / "Tareas.mwl.bak"));

        const CliRun check = test::runCli(TARVELO_CLI, home, {"check"});
        EXPECT_EQ(check.status, 1);
        EXPECT_TRUE(contains(check.out, "Tareas.mwl: The file ends inside")) << check.out;
        EXPECT_EQ(test::runCli(TARVELO_CLI, home, {"dump"}).status, 0);
    }
    const CliRun import = test::runCli(TARVELO_CLI, home, {"import-favorites", folder.string()});
    EXPECT_EQ(import.status, 0) << import.err;
    EXPECT_TRUE(contains(dir.read("home/Tareas.mwl"), "https://example.org/Favs"));
}

// Two imports at once into one directory: the second refuses while the first
// holds the lock. Whatever the timing, a command that reports success has its
// import in the file, and one that refuses has not.
TEST(CliDataSafety, TwoImportsAtOnceNeverLoseOneThatReportedSuccess) {
    TempDir dir;
    const fs::path home = dir / "home";
    const fs::path a = favourites(dir, "FolderA"), b = favourites(dir, "FolderB");
    int refused = 0;
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        writeTree(home, 30000);  // a load and a save long enough to overlap
        auto one = [&](const fs::path& folder, const char* tag) {
            return "( " + shellWord(TARVELO_CLI) + " --home " + shellWord(home.string()) +
                   " import-favorites " + shellWord(folder.string()) + " >/dev/null 2>" +
                   shellWord((dir / (std::string("err") + tag)).string()) + "; echo $? >" +
                   shellWord((dir / (std::string("status") + tag)).string()) + " ) &";
        };
        test::run(one(a, "A") + " " + one(b, "B") + " wait");
        const std::string file = dir.read("home/Tareas.mwl");
        for (const char* tag : {"A", "B"}) {
            const int status = std::stoi(dir.read(std::string("status") + tag));
            const std::string err = dir.read(std::string("err") + tag);
            const bool there = contains(file, std::string("https://example.org/Folder") + tag);
            if (status == 0) {
                EXPECT_TRUE(there) << tag << " reported success but its import was lost";
            } else {
                EXPECT_EQ(status, 1);
                EXPECT_TRUE(contains(err, "is using")) << err;
                EXPECT_FALSE(there);
                ++refused;
            }
        }
    }
    // How often the two met, for whoever looks.
    std::cout << "refused " << refused << " of 12 imports\n";
}

// Under a file-size limit the save fails with a message and exit 1; the old
// file stays and no temporary file is left (the process is not killed by
// SIGXFSZ).
TEST(CliDataSafety, ASaveBeyondTheFileSizeLimitIsAFailedSave) {
    TempDir dir;
    const fs::path home = dir / "home";
    writeTree(home, 4000);  // some 200 KB
    const std::string before = dir.read("home/Tareas.mwl");
    ASSERT_GT(before.size(), 100u * 1024);
    const CliRun import = cliIn("ulimit -f 100;", home,
                                "import-favorites " + shellWord(favourites(dir, "Big").string()));
    EXPECT_EQ(import.status, 1);
    EXPECT_TRUE(contains(import.err, "nothing saved: Cannot write")) << import.err;
    EXPECT_TRUE(contains(import.err, "File too large")) << import.err;
    EXPECT_EQ(dir.read("home/Tareas.mwl"), before);
    for (const auto& e : fs::directory_iterator(home))
        EXPECT_FALSE(e.path().extension() == ".tmp") << e.path();
}

// The disk fills while a repair copies the damaged file: the truncated copy
// goes, nothing is repaired, and the next repair keeps its copy as .bak.
TEST(CliDataSafety, ABackupCutShortIsRemovedAndTheNextRepairTakesItsName) {
    TempDir dir;
    const fs::path home = dir / "home";
    writeTree(home, 4000);
    const std::string damaged = dir.read("home/Tareas.mwl") + "x";
    dir.write("home/Tareas.mwl", damaged);
    const CliRun cut = cliIn("ulimit -f 100;", home, "check --repair");
    EXPECT_EQ(cut.status, 1);
    EXPECT_TRUE(contains(cut.err, "was not repaired: Cannot keep a copy")) << cut.err;
    EXPECT_FALSE(fs::exists(home / "Tareas.mwl.bak"));
    EXPECT_EQ(dir.read("home/Tareas.mwl"), damaged);

    const CliRun repair = test::runCli(TARVELO_CLI, home, {"check", "--repair"});
    EXPECT_EQ(repair.status, 0) << repair.out << repair.err;
    EXPECT_EQ(dir.read("home/Tareas.mwl.bak"), damaged);
    EXPECT_FALSE(fs::exists(home / "Tareas.mwl.bak.2"));
}

}  // namespace
