// Runs the built tarvelo-cli on data directories made from fixtures.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "common/SafeFile.h"
#include "support/ShellCommand.h"
#include "support/TempDir.h"
#include "tree/TaskStore.h"

using tarvelo::test::CliRun;
using tarvelo::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Every run goes through runCli with the built binary path TARVELO_CLI, the given data directory
// and the arguments.
CliRun cli(const fs::path& home, const std::vector<std::string>& args) {
    return tarvelo::test::runCli(TARVELO_CLI, home, args);
}

// A missing fixture yields an empty string through value_or, so the test fails on its expected
// output rather than with an exception.
std::string fixture(const char* name) {
    return tarvelo::readWholeFile(tarvelo::test::dataFile("tree") / name).value_or("");
}

// Maps each top-level entry's name to its content. Comparing two of these maps shows whether a run
// created, removed or changed any file.
std::map<std::string, std::string> filesIn(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir.path()))
        files[e.path().filename().string()] = dir.read(e.path().filename().string());
    return files;
}

}  // namespace

TEST(TarveloCli, DumpJsonOfAFileWrittenElsewhere) {
    TempDir home;
    home.write("Tareas.mwl", fixture("Tareas.mwl"));
    const CliRun r = cli(home.path(), {"dump", "--json"});
    EXPECT_EQ(r.status, 0);
    // Windows-1252 and UTF-8 texts, byte and 16-bit images, quotes, control
    // characters; the root's children ordered, the collection order kept.
    EXPECT_EQ(r.out,
              R"([
  {"key": "CR", "parent": null, "text": "Raíz", "image": 1, "selectedImage": null, "expandedImage": null, "checked": false, "expanded": true, "tag": ""},
  {"key": "P3", "parent": "CR", "text": "Zeitung \"Heute\"", "image": 5, "selectedImage": null, "expandedImage": null, "checked": true, "expanded": false, "tag": "http://zeitung.example/?a=1&b=2|Nachrichten\r\ntäglich|news\tde|C:\\Notizen\u0001|12/12/2026 10:30:00|2"},
  {"key": "C2", "parent": "CR", "text": "Música", "image": 2, "selectedImage": null, "expandedImage": 3, "checked": false, "expanded": true, "tag": "|||||0"},
  {"key": "P2", "parent": "C2", "text": "Canción – ñ", "image": 4, "selectedImage": null, "expandedImage": 0, "checked": false, "expanded": false, "tag": "https://m.example/|||||1"},
  {"key": "C3", "parent": "C2", "text": "empty", "image": 2, "selectedImage": null, "expandedImage": 3, "checked": false, "expanded": false, "tag": "|||||0"}
]
)");
    // The outline lists the root's children in tree order, so C2 comes before P3 even though the
    // JSON keeps P3 first. "[x]" marks the checked node, and a page's address from its tag is
    // shown in angle brackets.
    const CliRun outline = cli(home.path(), {"dump"});
    EXPECT_EQ(outline.status, 0);
    EXPECT_EQ(outline.out,
              "CR [ ] \"Raíz\"\n"
              "  C2 [ ] \"Música\"\n"
              "    P2 [ ] \"Canción – ñ\" <https://m.example/>\n"
              "    C3 [ ] \"empty\"\n"
              "  P3 [x] \"Zeitung \\\"Heute\\\"\" <http://zeitung.example/?a=1&b=2>\n");
}

TEST(TarveloCli, SearchListsTheRowsAndLeavesTheDirectoryAlone) {
    TempDir home;
    home.write("Tareas.mwl", fixture("Tareas.mwl"));
    const auto before = filesIn(home);

    // The upper-case query matches "täglich" in P3's description. Only the row up to the state
    // value is pinned, so any state rendering passes.
    const CliRun r = cli(home.path(), {"search", "--json", "TÄGLICH"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(
        r.out.find(
            R"({"key": "P3", "name": "Zeitung \"Heute\"", "address": "http://zeitung.example/?a=1&b=2", "description": "Nachrichten\r\ntäglich", "keywords": "news\tde", "notes": "C:\\Notizen\u0001", "lastVisit": "12/12/2026 10:30:00", "state": )"),
        std::string::npos)
        << r.out;
    const CliRun all = cli(home.path(), {"search", ""});
    EXPECT_EQ(all.status, 0);
    // An empty query matches all five nodes, and the plain output adds one heading line.
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 6);  // heading + five rows
    // Exit status 1 means nothing matched. Status 2 is given for a missing or extra search
    // argument and for an unknown dump format.
    EXPECT_EQ(cli(home.path(), {"search", "no such text"}).status, 1);
    EXPECT_EQ(cli(home.path(), {"search"}).status, 2);
    EXPECT_EQ(cli(home.path(), {"search", "a", "b"}).status, 2);
    EXPECT_EQ(cli(home.path(), {"dump", "--xml"}).status, 2);
    EXPECT_EQ(cli(home.path(), {"check"}).status, 0);
    // None of the runs above, check included, may create or alter a file in the data directory.
    EXPECT_EQ(filesIn(home), before);  // nothing made or changed

    TempDir empty;
    // Without Tareas.mwl, dump exits 1. So does check on a directory that does not exist, and
    // neither run creates anything.
    EXPECT_EQ(cli(empty.path(), {"dump"}).status, 1);
    EXPECT_EQ(cli(empty.path() / "missing", {"check"}).status, 1);
    EXPECT_TRUE(fs::is_empty(empty.path()));
}

TEST(TarveloCli, CheckFindsDamageAndRepairKeepsTheOldFile) {
    TempDir home;
    const std::string damaged = fixture("Tareas-damaged.mwl");
    home.write("Tareas.mwl", damaged);

    // Check exits 1 on damage, names the orphan by key and by text, reports the truncated record,
    // and leaves the damaged file untouched.
    const CliRun check = cli(home.path(), {"check"});
    EXPECT_EQ(check.status, 1);
    EXPECT_NE(check.out.find("\"P4\""), std::string::npos) << check.out;  // the orphan, by key
    EXPECT_NE(check.out.find("Waise"), std::string::npos);                // and by name
    EXPECT_NE(check.out.find("ends inside the record"), std::string::npos);
    EXPECT_EQ(home.read("Tareas.mwl"), damaged);

    // Repair exits 0 and keeps the exact damaged bytes in Tareas.mwl.bak before rewriting the
    // file.
    const CliRun repair = cli(home.path(), {"check", "--repair"});
    EXPECT_EQ(repair.status, 0) << repair.out;
    EXPECT_EQ(home.read("Tareas.mwl.bak"), damaged);

    tarvelo::TaskTree tree;
    // The repaired file must decode with no problems. It holds six nodes: the five entries plus
    // P4, now a child of CR.
    const auto load = tarvelo::decodeTareas(home.read("Tareas.mwl"), tree, "R");
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(tree.size(), 6u);  // the five entries and the orphan, kept under the root
    EXPECT_EQ(tree.node(tree.node(tree.find("P4")).parent).key, "CR");
    // A second check on the repaired file finds nothing to report.
    EXPECT_EQ(cli(home.path(), {"check"}).status, 0);
}
