#include "common/SafeFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

using namespace tarvelo;
namespace fs = std::filesystem;

namespace {

// Names in the folder, sorted.
std::vector<std::string> namesIn(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs body in a child process and gives its exit status (-1 when it did
// not exit by itself, as when a signal ended it).
template <typename Body>
int inChild(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// In a child: a file-size limit of `limit` bytes, SIGXFSZ ignored as the
// programs ignore it.
void limitFileSize(rlim_t limit) {
    const rlimit rl{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &rl);
    std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

TEST(SafeFile, ReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    test::TempDir dir;
    dir.write("Tareas.mwl", "old content");
    const SaveResult r = saveFileAtomically(dir / "Tareas.mwl", "new");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(dir.read("Tareas.mwl"), "new");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Tareas.mwl"});
}

TEST(SafeFile, FailureKeepsTheOldFileAndSaysWhy) {
    if (::geteuid() == 0) {
        // root writes through permissions; a folder that does not exist fails for everyone
        const SaveResult r = saveFileAtomically("/nonexistent-tarvelo/Tareas.mwl", "x");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("Tareas.mwl"), std::string::npos);
        return;
    }
    test::TempDir dir;
    dir.write("Tvl.ini", "keep me");
    ::chmod(dir.path().c_str(), 0555);
    const SaveResult r = saveFileAtomically(dir / "Tvl.ini", "lost");
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_EQ(dir.read("Tvl.ini"), "keep me");
}

// Temporary files that saves killed half-way left behind go with the next
// save of their file; those of other files, other programs' files, and one
// that a save still writes (it holds a lock on it) stay.
TEST(SafeFile, LeftoversOfKilledSavesOfTheFileAreRemoved) {
    test::TempDir dir;
    dir.write("Tareas.mwl", "old");
    for (const char* leftover : {"Tareas.tmp", "Tareas.mwl.Ab3dE9.tmp", "Tareas.mwl.zzzzzz.tmp"})
        dir.write(leftover, "half a tree");
    const std::vector<std::string> others = {"Cfg.tmp",
                                             "ExeIni.mwl.Ab3dE9.tmp",
                                             "Tareas.mwl.bak",
                                             "Tareas.mwl.Ab3dE9x.tmp",
                                             "Tareas.mwl.Ab-dE9.tmp",
                                             "notes.tmp",
                                             "Tareas.tmp.old"};
    for (const auto& name : others)
        dir.write(name, "not ours");
    dir.write("Tareas.mwl.Busy00.tmp", "being written");
    const int busy = ::open((dir / "Tareas.mwl.Busy00.tmp").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(busy, LOCK_EX), 0);

    ASSERT_TRUE(saveFileAtomically(dir / "Tareas.mwl", "new", OldTemporary::Remove).ok);
    ::close(busy);

    std::vector<std::string> expected = others;
    expected.push_back("Tareas.mwl");
    expected.push_back("Tareas.mwl.Busy00.tmp");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(dir.path()), expected);
}

// Beside a file the user chose, "<stem>.tmp" may be the user's own: only the
// save's own temporary files go.
TEST(SafeFile, AFileOfTheUsersNamedLikeAnOldTemporaryFileStays) {
    test::TempDir dir;
    dir.write("bookmarks.tmp", "the user's notes");
    dir.write("bookmarks.html.Ab3dE9.tmp", "half an export");
    ASSERT_TRUE(saveFileAtomically(dir / "bookmarks.html", "<DL>").ok);
    EXPECT_EQ(namesIn(dir.path()), (std::vector<std::string>{"bookmarks.html", "bookmarks.tmp"}));
    EXPECT_EQ(dir.read("bookmarks.tmp"), "the user's notes");
}

// A stale temporary file that is a link: the save never writes through it.
TEST(SafeFile, AStaleTemporaryLinkIsNeverWrittenThrough) {
    test::TempDir dir;
    dir.write("Tareas.mwl", "old");
    dir.write("elsewhere.txt", "someone else's file");
    fs::create_symlink(dir / "elsewhere.txt", dir / "Tareas.tmp");

    ASSERT_TRUE(saveFileAtomically(dir / "Tareas.mwl", "the tree", OldTemporary::Remove).ok);
    EXPECT_EQ(dir.read("elsewhere.txt"), "someone else's file");
    EXPECT_FALSE(fs::is_symlink(dir / "Tareas.mwl"));
    EXPECT_EQ(dir.read("Tareas.mwl"), "the tree");
}

// Two writers at once each write a file of their own: every save stands
// whole or fails, never a mix of both.
TEST(SafeFile, TwoWritersAtOnceNeverShareATemporaryFile) {
    test::TempDir dir;
    const fs::path file = dir / "Tareas.mwl";
    const std::string a(300000, 'a'), b(300000, 'b');
    ASSERT_TRUE(saveFileAtomically(file, a).ok);
    auto writer = [&](const std::string& content) {
        return [&file, &content] {
            int failed = 0;
            for (int i = 0; i < 40; ++i)
                failed += saveFileAtomically(file, content).ok ? 0 : 1;
            return failed;
        };
    };
    const pid_t first = ::fork();
    if (first == 0)
        ::_exit(writer(a)());
    EXPECT_EQ(inChild(writer(b)), 0);
    int status = 0;
    ::waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const std::string last = dir.read("Tareas.mwl");
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Tareas.mwl"});
}

// A data file kept elsewhere through a link (a synced folder): the link
// stays, the file it names gets the content, written in its own folder with
// its permissions.
TEST(SafeFile, ALinkStaysALinkAndItsFileIsRewritten) {
    test::TempDir dir;
    const fs::path real = dir.write("synced/Tareas.mwl", "old tree");
    ::chmod(real.c_str(), 0600);
    fs::create_directory(dir / "home");
    fs::create_symlink("../synced/Tareas.mwl", dir / "home/Tareas.mwl");

    ASSERT_TRUE(saveFileAtomically(dir / "home/Tareas.mwl", "new tree").ok);
    EXPECT_TRUE(fs::is_symlink(dir / "home/Tareas.mwl"));
    EXPECT_EQ(dir.read("synced/Tareas.mwl"), "new tree");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(namesIn(dir / "home"), std::vector<std::string>{"Tareas.mwl"});
    EXPECT_EQ(namesIn(dir / "synced"), std::vector<std::string>{"Tareas.mwl"});
}

// What cannot be saved over: the save says what it is and writes nothing.
TEST(SafeFile, NothingIsWrittenOverALinkToNowhereOrAnythingButAFile) {
    struct Case {
        const char* what;
        void (*make)(const test::TempDir&);
        const char* told;
    };
    const Case cases[] = {
        {"dangling link",
         [](const test::TempDir& d) { fs::create_symlink(d / "gone/Cfg.mwl", d / "Cfg.mwl"); },
         "Cfg.mwl: it is a symbolic link to"},
        {"link loop",
         [](const test::TempDir& d) {
             fs::create_symlink(d / "Other.mwl", d / "Cfg.mwl");
             fs::create_symlink(d / "Cfg.mwl", d / "Other.mwl");
         },
         "Cfg.mwl: it is a symbolic link that loops"},
        {"FIFO", [](const test::TempDir& d) { ::mkfifo((d / "Cfg.mwl").c_str(), 0644); },
         "Cfg.mwl: it is a FIFO"},
        {"folder", [](const test::TempDir& d) { fs::create_directory(d / "Cfg.mwl"); },
         "Cfg.mwl: it is a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        c.make(dir);
        const auto before = namesIn(dir.path());
        const SaveResult r = saveFileAtomically(dir / "Cfg.mwl", "[Opt]=1\r\n");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find(c.told), std::string::npos) << r.error;
        EXPECT_EQ(namesIn(dir.path()), before);
        EXPECT_FALSE(fs::exists(dir / "gone"));
    }
}

// Only regular files of a sensible size are read; a link to one is read too.
// Anything else is told with the file's name, at once (a FIFO is not waited on).
TEST(SafeFile, ReadsOnlyRegularFilesWithinTheirBound) {
    struct Case {
        const char* what;
        void (*make)(const fs::path&);
        const char* told;  // nullptr: read
    };
    const Case cases[] = {
        {"regular file", [](const fs::path& p) { std::ofstream(p) << "text"; }, nullptr},
        {"link to a regular file",
         [](const fs::path& p) {
             std::ofstream(p.string() + ".real") << "text";
             fs::create_symlink(p.filename().string() + ".real", p);
         },
         nullptr},
        {"FIFO", [](const fs::path& p) { ::mkfifo(p.c_str(), 0644); }, ": it is a FIFO"},
        {"link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         ": it is a device"},
        {"folder", [](const fs::path& p) { fs::create_directory(p); }, ": it is a folder"},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere", p); },
         ": it is a symbolic link to nowhere, which does not exist"},
        {"link loop", [](const fs::path& p) { fs::create_symlink(p.filename(), p); },
         ": it is a symbolic link that loops"},
        {"sparse file past the bound",
         [](const fs::path& p) {
             std::ofstream(p) << "x";
             fs::resize_file(p, 1001);
         },
         ": it holds 1001 bytes, more than the 1000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const fs::path file = dir / "TVL_Espm.txt";
        c.make(file);
        const FileRead r = readRegularFile(file, 1000);
        EXPECT_FALSE(r.missing);
        if (!c.told) {
            ASSERT_TRUE(r.bytes);
            EXPECT_EQ(*r.bytes, "text");
            continue;
        }
        EXPECT_FALSE(r.bytes);
        EXPECT_NE(r.error.find(file.string() + c.told), std::string::npos) << r.error;
    }
    test::TempDir dir;
    EXPECT_TRUE(readRegularFile(dir / "none", 1000).missing);
    fs::create_symlink("/dev/null", dir / "link");
    EXPECT_NE(readRegularFile(dir / "link", 1000, false).error.find("link: it is a symbolic link"),
              std::string::npos);
}

TEST(SafeFile, BackupCopiesNeverOverwriteAnEarlierOne) {
    test::TempDir dir;
    dir.write("Tareas.mwl", "first damage");
    auto a = keepBackupCopy(dir / "Tareas.mwl");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->filename(), "Tareas.mwl.bak");
    dir.write("Tareas.mwl", "second damage");
    auto b = keepBackupCopy(dir / "Tareas.mwl");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->filename(), "Tareas.mwl.bak.2");
    EXPECT_EQ(dir.read("Tareas.mwl.bak"), "first damage");
    EXPECT_EQ(dir.read("Tareas.mwl.bak.2"), "second damage");
    EXPECT_FALSE(keepBackupCopy(dir / "missing.mwl"));
}

// The disk fills (here: a file-size limit) while the copy is written: no
// truncated copy is left, and the next copy takes the first name.
TEST(SafeFile, ABackupThatCouldNotBeWrittenWholeIsRemoved) {
    test::TempDir dir;
    const std::string damaged(64 * 1024, 'd');
    dir.write("Tareas.mwl", damaged);
    const int status = inChild([&] {
        limitFileSize(16 * 1024);
        return keepBackupCopy(dir / "Tareas.mwl") ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Tareas.mwl"});
    const auto copy = keepBackupCopy(dir / "Tareas.mwl");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->filename(), "Tareas.mwl.bak");
    EXPECT_EQ(dir.read("Tareas.mwl.bak"), damaged);
}

// Past a file-size limit the save fails like any other: the old file stays,
// the temporary file goes.
TEST(SafeFile, ASaveBeyondTheFileSizeLimitFailsAndKeepsTheOldFile) {
    test::TempDir dir;
    dir.write("Tareas.mwl", "old tree");
    const int status = inChild([&] {
        limitFileSize(16 * 1024);
        const SaveResult r = saveFileAtomically(dir / "Tareas.mwl", std::string(64 * 1024, 't'));
        return !r.ok && r.error.find("File too large") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(dir.read("Tareas.mwl"), "old tree");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"Tareas.mwl"});
}
