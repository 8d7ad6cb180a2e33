#include "common/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TempDir.h"

using namespace tarvelo;

TEST(SafeFile, ReplacesTheFileWholeAndLeavesNoTwin) {
    test::TempDir dir;
    dir.write("Tareas.mwl", "old content");
    dir.write("Tareas.tmp", "a stale twin much longer than the new content");
    const SaveResult r = saveFileAtomically(dir / "Tareas.mwl", "new");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(dir.read("Tareas.mwl"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir / "Tareas.tmp"));
}

TEST(SafeFile, FailureKeepsTheOldFileAndSaysWhy) {
    if (::geteuid() == 0) {
        // root writes through permissions; a folder that does not exist fails for everyone
        const SaveResult r = saveFileAtomically("/nonexistent-tarvelo/Tareas.mwl", "x");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("Tareas.tmp"), std::string::npos);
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
