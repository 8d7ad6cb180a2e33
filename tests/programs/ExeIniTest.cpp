/*
 * Checks the start-up program list format both ways, and the store that keeps it on disk.
 * decodeExeIni turns bytes into a ListaExe and, alongside it, a record count and a list of
 * problems: a cut-off last record, records past the limit, and repeated or missing keys.
 * encodeExeIni writes a list back, or refuses it. ExeIniStore reads the file, writes it, and keeps
 * a one-time copy of a damaged file before the first write replaces it.
 */
#include "programs/ExeIni.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TempDir.h"

using namespace tarvelo::programs;
using tarvelo::test::TempDir;
namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

// Three programs, the second not ticked, the third with an empty window state.
// clang-format off
const std::string kThree =
    "\x02\x00"s "E1" "\x11\x00"s "/usr/bin/xterm -e"               "\xFF\xFF"s "\x01\x00"s "2"
    "\x02\x00"s "E2" "\x13\x00"s "/opt/M\xC3\xBAsica/player"        "\x00\x00"s "\x01\x00"s "1"
    "\x02\x00"s "EA" "\x0C\x00"s "/usr/bin/gvi"                    "\xFF\xFF"s "\x00\x00"s;
// clang-format on

const ListaExe kThreeList = {
    {"E1", "/usr/bin/xterm -e", true, std::nullopt, "2"},
    {"E2", "/opt/Música/player", false, std::nullopt, "1"},
    {"EA", "/usr/bin/gvi", true, std::nullopt, ""},
};

// Builds n programs whose keys come from claveLibre over the list built so far. Paths run /bin/p1,
// /bin/p2 and on, and the even-numbered ones are ticked.
ListaExe numbered(std::size_t n) {
    ListaExe l;
    for (std::size_t i = 1; i <= n; ++i)
        l.push_back({claveLibre(l), "/bin/p" + std::to_string(i), i % 2 == 0, std::nullopt, "0"});
    return l;
}

}  // namespace

TEST(ExeIni, RecordsBothWays) {
    const ExeIniLoad load = decodeExeIni(kThree);
    EXPECT_TRUE(load.problems.empty());
    // records counts the records read from the bytes, here the same as the list's size.
    EXPECT_EQ(load.records, 3u);
    EXPECT_EQ(load.lista, kThreeList);
    EXPECT_EQ(encodeExeIni(kThreeList), kThree);

    // The process id is never stored; an empty file is an empty list.
    ListaExe running = kThreeList;
    running[0].processId = 4242;
    // A set processId changes nothing in the encoded bytes.
    EXPECT_EQ(encodeExeIni(running), kThree);
    EXPECT_EQ(encodeExeIni({}), "");
    EXPECT_TRUE(decodeExeIni("").lista.empty());
    EXPECT_TRUE(decodeExeIni("").problems.empty());
}

TEST(ExeIni, TextsAndTicksWrittenElsewhere) {
    // A path in Windows-1252 and a tick stored as 1 rather than -1.
    // clang-format off
    const std::string bytes = "\x02\x00"s "E7" "\x10\x00"s "C:\\B\xFCro\\edit.exe" "\x01\x00"s "\x00\x00"s;
    // clang-format on
    const ExeIniLoad load = decodeExeIni(bytes);
    EXPECT_TRUE(load.problems.empty());
    ASSERT_EQ(load.lista.size(), 1u);
    EXPECT_EQ(load.lista[0], (ProgramaExe{"E7", "C:\\Büro\\edit.exe", true, std::nullopt, ""}));
}

TEST(ExeIni, EveryCutInsideTheLastRecordKeepsTheOthers) {
    // The summed sizes are the byte length of kThree's last record, so lastStart is the offset
    // where that record begins.
    const std::size_t lastStart = kThree.size() - (2 + 2 + 2 + 12 + 2 + 2);
    // Each cut falls inside the last record. A cut at lastStart + 5, for example, must report 5
    // bytes left out, while the first two programs stay intact.
    for (std::size_t cut = lastStart + 1; cut < kThree.size(); ++cut) {
        SCOPED_TRACE(cut);
        const ExeIniLoad load = decodeExeIni(std::string_view(kThree).substr(0, cut));
        EXPECT_EQ(load.records, 2u);
        EXPECT_EQ(load.lista, ListaExe(kThreeList.begin(), kThreeList.begin() + 2));
        ASSERT_EQ(load.problems.size(), 1u);
        EXPECT_EQ(load.problems[0], "The file ends inside the record at byte " +
                                        std::to_string(lastStart) + "; its " +
                                        std::to_string(cut - lastStart) + " bytes were left out.");
        EXPECT_TRUE(load.damaged());
    }
}

TEST(ExeIni, AtMost255Programs) {
    // kMaxProgramas is the 255 the error message names; the 255th key comes out as "EFF".
    const ListaExe full = numbered(kMaxProgramas);
    const auto bytes = encodeExeIni(full);
    ASSERT_TRUE(bytes);
    EXPECT_EQ(decodeExeIni(*bytes).lista, full);
    EXPECT_EQ(full.back().key, "EFF");

    std::string error;
    EXPECT_FALSE(encodeExeIni(numbered(kMaxProgramas + 1), &error));
    EXPECT_NE(error.find("at most 255"), std::string::npos) << error;

    // A longer file, written elsewhere: the first 255 are kept and the rest told.
    std::string longer = *bytes;
    // clang-format off
    longer += "\x02\x00"s "F1" "\x0B\x00"s "/bin/extra1" "\xFF\xFF"s "\x00\x00"s;
    longer += "\x02\x00"s "F2" "\x0B\x00"s "/bin/extra2" "\xFF\xFF"s "\x00\x00"s;
    // clang-format on
    const ExeIniLoad load = decodeExeIni(longer);
    // records counts all 257 records, but the list keeps only the first 255. The two extra records
    // begin where the 255-program encoding ends, so that size is the offset reported.
    EXPECT_EQ(load.records, 257u);
    EXPECT_EQ(load.lista, full);
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_EQ(load.problems[0], "The list holds at most 255 programs; the 2 records from byte " +
                                    std::to_string(bytes->size()) + " on were left out.");
}

TEST(ExeIni, RepeatedAndMissingKeysGetFreeOnes) {
    // clang-format off
    const std::string bytes = "\x02\x00"s "E2" "\x02\x00"s "/a" "\x00\x00"s "\x00\x00"s
                              "\x00\x00"s      "\x02\x00"s "/b" "\x00\x00"s "\x00\x00"s
                              "\x02\x00"s "E2" "\x02\x00"s "/c" "\x00\x00"s "\x00\x00"s
                              "\x02\x00"s "E1" "\x02\x00"s "/d" "\x00\x00"s "\x00\x00"s;
    // clang-format on
    const ExeIniLoad load = decodeExeIni(bytes);
    // E1, held by the last record, is not given to the keyless record, which gets E3 instead. Free
    // keys are therefore chosen against every key in the file, not only the keys read so far.
    ASSERT_EQ(load.lista.size(), 4u);
    EXPECT_EQ(load.lista[0].key, "E2");
    EXPECT_EQ(load.lista[1].key, "E3");
    EXPECT_EQ(load.lista[2].key, "E4");
    EXPECT_EQ(load.lista[3].key, "E1");
    EXPECT_EQ(load.lista[2].path, "/c");
    ASSERT_EQ(load.problems.size(), 2u);
    EXPECT_EQ(load.problems[0], "The record at byte 12 (\"/b\") has no key; kept as \"E3\".");
    EXPECT_EQ(load.problems[1],
              "The record at byte 22 (\"/c\") repeats the key \"E2\"; kept as \"E4\".");
    // With E1 to E4 taken, the next free key is E5.
    EXPECT_EQ(claveLibre(load.lista, 0), "E5");
    EXPECT_EQ(claveLibre(load.lista, 0x0F), "E10");
}

TEST(ExeIniStore, ADamagedFileIsKeptBeforeItIsFirstOverwritten) {
    TempDir home;
    const fs::path file = home / "ExeIni.mwl";

    // A missing file reads as an empty list flagged missing.
    ExeIniStore missing(file);
    const ExeIniLoad none = missing.leerLista();
    EXPECT_TRUE(none.missing);
    EXPECT_TRUE(none.lista.empty());
    EXPECT_FALSE(fs::exists(file));  // reading makes nothing

    const std::string damaged = kThree.substr(0, kThree.size() - 3);
    home.write("ExeIni.mwl", damaged);
    ExeIniStore store(file);
    const ExeIniLoad load = store.leerLista();
    EXPECT_EQ(load.lista.size(), 2u);
    // A damaged read marks the store, so the first write first keeps the old bytes as
    // ExeIni.mwl.bak.
    EXPECT_TRUE(store.needsBackup());
    ASSERT_TRUE(store.guardarExeIni(load.lista).ok);
    ASSERT_TRUE(store.backup());
    EXPECT_EQ(store.backup()->filename(), "ExeIni.mwl.bak");
    EXPECT_EQ(home.read("ExeIni.mwl.bak"), damaged);
    EXPECT_EQ(decodeExeIni(home.read("ExeIni.mwl")).lista, load.lista);
    // No ExeIni.tmp is left behind after the write.
    EXPECT_FALSE(fs::exists(home / "ExeIni.tmp"));

    // Later writes, and writes after a sound read, keep no further copy.
    ASSERT_TRUE(store.guardarExeIni(kThreeList).ok);
    ExeIniStore sound(file);
    EXPECT_TRUE(sound.leerLista().problems.empty());
    // Neither the second write nor a write after a sound read keeps another copy.
    ASSERT_TRUE(sound.guardarExeIni({}).ok);
    EXPECT_FALSE(sound.backup());
    EXPECT_EQ(home.read("ExeIni.mwl"), "");
    EXPECT_FALSE(fs::exists(home / "ExeIni.mwl.bak.2"));

    // Refused lists leave the file alone.
    EXPECT_FALSE(sound.guardarExeIni(numbered(256)).ok);
    EXPECT_EQ(home.read("ExeIni.mwl"), "");
}

TEST(ExeIniStore, AFolderInItsPlaceIsReportedAndNeverOverwritten) {
    TempDir home;
    fs::create_directory(home / "ExeIni.mwl");
    ExeIniStore store(home / "ExeIni.mwl");
    const ExeIniLoad load = store.leerLista();
    ASSERT_EQ(load.problems.size(), 1u);
    EXPECT_NE(load.problems[0].find("ExeIni.mwl: it is a folder"), std::string::npos);
    // The folder is reported when the file is read, and the store refuses to write over it.
    EXPECT_FALSE(store.guardarExeIni({}).ok);
    EXPECT_TRUE(fs::is_directory(home / "ExeIni.mwl"));
}
