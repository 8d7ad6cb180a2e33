// Runs the built tarvelo-cli's check on a damaged start-up program list.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "programs/ExeIni.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"

using tarvelo::test::TempDir;
using namespace std::string_literals;

namespace {

// Its report and its messages, in one text.
struct CliRun {
    // -1 until a run has set it.
    int status = -1;
    std::string out;
};

// Runs the built CLI with home as its home directory. The extra argument is passed only when it is
// non-empty, and stdout and stderr are joined so a message can be found in either.
CliRun check(const TempDir& home, const char* extra = "") {
    std::vector<std::string> args{"check"};
    if (*extra)
        args.emplace_back(extra);
    const auto r = tarvelo::test::runCli(TARVELO_CLI, home.path(), args);
    return {r.status, r.out + r.err};
}

}  // namespace

TEST(TarveloCliExeIni, CheckReportsADamagedListAndRepairKeepsTheOldFile) {
    TempDir home;
    // Two programs with the same key, then a record cut short.
    // clang-format off
    const std::string damaged = "\x02\x00"s "E1" "\x05\x00"s "/bin/" "\xFF\xFF"s "\x01\x00"s "0"
                                "\x02\x00"s "E1" "\x04\x00"s "/usr"  "\x00\x00"s "\x00\x00"s
                                "\x02\x00"s "E2" "\x07\x00"s "/sb";
    // clang-format on
    home.write("ExeIni.mwl", damaged);

    const CliRun before = check(home);
    // A plain check reports the damage with status 1 and leaves the file unchanged.
    EXPECT_EQ(before.status, 1);
    EXPECT_NE(before.out.find("ExeIni.mwl: The file ends inside the record at byte 30"),
              std::string::npos)
        << before.out;
    EXPECT_NE(before.out.find("ExeIni.mwl: The record at byte 16 (\"/usr\") repeats the key"),
              std::string::npos)
        << before.out;
    EXPECT_EQ(home.read("ExeIni.mwl"), damaged);

    // With --repair the cut record is dropped, and the record that repeated a key is given a free
    // one. That record comes back under E2, the key the dropped record had used.
    const CliRun repair = check(home, "--repair");
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_NE(repair.out.find("ExeIni.mwl: repaired, 2 programs written; the old file is kept as "
                              "ExeIni.mwl.bak"),
              std::string::npos)
        << repair.out;
    // The backup must hold the damaged bytes exactly as they were.
    EXPECT_EQ(home.read("ExeIni.mwl.bak"), damaged);
    const auto load = tarvelo::programs::decodeExeIni(home.read("ExeIni.mwl"));
    EXPECT_TRUE(load.problems.empty());
    ASSERT_EQ(load.lista.size(), 2u);
    EXPECT_EQ(load.lista[1].path, "/usr");
    EXPECT_EQ(load.lista[1].key, "E2");

    // A later check of the repaired file finds nothing to report.
    const CliRun after = check(home);
    EXPECT_EQ(after.status, 0) << after.out;
    EXPECT_NE(after.out.find("ExeIni.mwl: ok, 2 programs"), std::string::npos) << after.out;
}
