/*
 * Exercises the Cfg.mwl options file. LeerCfg makes it from the defaults when it is missing, or
 * only reads when given false. parseCfg turns [Name]=value lines into the optName keys of an
 * Opciones dictionary and lists each odd line as a problem. selectedIndexes gives the dialog's
 * seven indexes, and ReconstruirCfg rewrites the file in the dialog's order and updates the
 * dictionary passed to it.
 */
#include "settings/Opciones.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/TempDir.h"

using namespace tarvelo::settings;
using tarvelo::test::TempDir;

namespace {

// The seven options in the order the file is written, each ended by CR LF; a missing file must be
// made with exactly these bytes.
const char* const kDefaultFile =
    "[IniPag]=1\r\n[FinPag]=1\r\n[FinHPag]=0\r\n[HPag]=0\r\n[ExeJyC]=1\r\n[FinExe]=1\r\n[IniExe]="
    "1\r\n";

// Problem texts are matched on a fragment, so the tests pin down the key or value named and not
// the whole wording.
bool mentions(const std::vector<std::string>& problems, const std::string& what) {
    return std::any_of(problems.begin(), problems.end(),
                       [&](const std::string& p) { return p.find(what) != std::string::npos; });
}

}  // namespace

TEST(Opciones, AMissingFileIsWrittenFromTheDefaults) {
    TempDir dir;
    const CfgReadResult r = LeerCfg(dir.path());
    EXPECT_TRUE(r.created);
    EXPECT_TRUE(r.problems.empty());
    EXPECT_EQ(dir.read("Cfg.mwl"), kDefaultFile);
    EXPECT_EQ(r.opciones.size(), 7u);
    EXPECT_EQ(r.opciones("optIniPag"), "1");
    EXPECT_EQ(r.opciones("optFinHPag"), "0");
    EXPECT_EQ(r.opciones("optIniExe"), "1");
    EXPECT_FALSE(std::filesystem::exists(dir / "Cfg.tmp"));

    TempDir readOnly;  // what tarvelo-cli check does: read, never write
    // With false the options are the defaults and no file appears.
    const CfgReadResult check = LeerCfg(readOnly.path(), false);
    EXPECT_FALSE(check.created);
    EXPECT_FALSE(std::filesystem::exists(readOnly / "Cfg.mwl"));
    EXPECT_EQ(check.opciones("optHPag"), "0");
}

// LF and CR LF lines are mixed and the last has no line end; an unknown [Foo] is kept as optFoo
// and is the one problem, and a key never given reads as an empty string.
TEST(Opciones, EachLineSetsItsOwnKeyWhateverTheOrderAndLineEnds) {
    TempDir dir;
    dir.write("Cfg.mwl",
              "[IniExe]=0\n[HPag]=3\r\n[Foo]=3\n[IniPag]=0\n[FinPag]=0\n"
              "[FinHPag]=2\n[ExeJyC]=0\n[FinExe]=0");
    const CfgReadResult r = LeerCfg(dir.path());
    EXPECT_FALSE(r.created);
    EXPECT_EQ(r.opciones("optIniExe"), "0");
    EXPECT_EQ(r.opciones("optHPag"), "3");
    EXPECT_EQ(r.opciones("optFinHPag"), "2");
    EXPECT_EQ(r.opciones("optFinExe"), "0");  // last line without a line end
    EXPECT_EQ(r.opciones("optFoo"), "3");     // kept; nothing reads it
    EXPECT_EQ(r.problems.size(), 1u);
    EXPECT_TRUE(mentions(r.problems, "optFoo"));
    EXPECT_EQ(r.opciones("optNada"), "");

    // The rebuild writes the groups in the dialog's order and drops optFoo.
    Opciones opciones = r.opciones;
    // Stored values become dialog indexes in kDefaultFile's order, whatever order the file had:
    // FinHPag 2 lands in slot 2 and HPag 3 in slot 3.
    std::array<int, 7> selected = selectedIndexes(opciones);
    EXPECT_EQ(selected, (std::array<int, 7>{0, 0, 2, 3, 0, 0, 0}));
    selected[0] = 1;
    dir.write("Cfg.tmp", std::string(500, 'x'));  // left over from an interrupted run
    // The rebuild writes one line per slot, replaces Cfg.mwl despite the leftover Cfg.tmp, and
    // changes the dictionary in place: optFoo is gone and optIniPag takes the new index.
    ASSERT_TRUE(ReconstruirCfg(dir.path(), selected, opciones).ok);
    EXPECT_EQ(dir.read("Cfg.mwl"),
              "[IniPag]=1\r\n[FinPag]=0\r\n[FinHPag]=2\r\n[HPag]=3\r\n[ExeJyC]=0\r\n[FinExe]=0\r\n"
              "[IniExe]=0\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir / "Cfg.tmp"));
    EXPECT_FALSE(opciones.contains("optFoo"));
    EXPECT_EQ(opciones.size(), 7u);
    EXPECT_EQ(opciones("optIniPag"), "1");
}

// A short line is skipped and named by its 1-based number, a repeated key keeps its last value, an
// out-of-range or non-numeric value is still stored, and a key never given is reported and reads
// empty.
TEST(Opciones, OddLinesAreHandledAndReported) {
    struct Case {
        const char* text;
        const char* key;
        const char* value;    // in the dictionary afterwards
        const char* problem;  // a problem text must mention this
    } cases[] = {
        {"[IniPag]=1\r\nab\r\n", "optIniPag", "1", "line 2 is too short"},
        {"\r\n[IniPag]=1\r\n", "optIniPag", "1", "line 1 is too short"},
        {"[HPag]=1\r\n[HPag]=4\r\n", "optHPag", "4", "optHPag is given again"},
        {"[HPag]=7\r\n", "optHPag", "7", "optHPag=7 is not one of 0 to 4"},
        {"[IniPag]=x\r\n", "optIniPag", "x", "optIniPag=x"},
        {"[FinHPag]=1\r\n", "optIniExe", "", "no value for optIniExe"},
        {"[\xC3\x91]=1\r\n", "opt\xC3\x91", "1", "opt\xC3\x91 is no option"},  // 4 characters
    };
    for (const auto& c : cases) {
        const CfgReadResult r = parseCfg(c.text);
        EXPECT_EQ(r.opciones(c.key), c.value) << c.text;
        EXPECT_TRUE(mentions(r.problems, c.problem)) << c.text;
    }
    // A stored 7 lies beyond the five choices 0 to 4, so its slot falls back to 0.
    const CfgReadResult outOfRange = parseCfg("[HPag]=7\r\n");
    EXPECT_EQ(selectedIndexes(outOfRange.opciones)[3], 0);  // the dialog shows index 0
}

// A folder named Cfg.mwl cannot be read: the defaults are used, Cannot read is reported, and
// created stays false because nothing is written over it.
TEST(Opciones, AFileThatCannotBeReadIsLeftAlone) {
    TempDir dir;
    std::filesystem::create_directory(dir / "Cfg.mwl");
    const CfgReadResult r = LeerCfg(dir.path());
    EXPECT_FALSE(r.created);
    EXPECT_TRUE(mentions(r.problems, "Cannot read"));
    EXPECT_EQ(r.opciones("optFinPag"), "1");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Cfg.mwl"));
}
