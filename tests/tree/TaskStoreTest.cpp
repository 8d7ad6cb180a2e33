/*
 * Tests the binary store of the task tree. encodeTareas turns a TaskTree into a run of records.
 * decodeTareas rebuilds a tree from bytes and lists every problem it meets. TaskStore adds the
 * file side: load, save through a temporary twin, and one backup of a damaged file. Helpers write
 * records byte by byte and flatten a tree into attributes that can be compared, so a load is
 * checked against exactly what was written. Damaged input is covered widely: cuts, changed bytes,
 * orphan and repeated keys, mixed text encodings, and files big enough to be read in pieces.
 */
#include "tree/TaskStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "common/Text.h"
#include "support/TempDir.h"

using namespace tarvelo;
using tarvelo::test::TempDir;
namespace fs = std::filesystem;

namespace {

using Kind = TareasProblem::Kind;

// Turns a list of ints into a byte string, each one cast to char, so records can be spelled out
// byte by byte; values above 127 such as 0xFF become the same single byte.
std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list)
        s += static_cast<char>(b);
    return s;
}

// The two records of the file format's worked example.
const std::string kRootRecord =
    bytes({0x01, 0x00, 0x01, 0x00, 0x02, 0x00, 0x43, 0x52, 0x04, 0x00, 0x52, 0x61, 0x69, 0x7A,
           0x02, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00});
const std::string kPageRecord = bytes(
    {0x08, 0x00, 0x02, 0x00, 0x43, 0x52, 0x03, 0x00, 0x04, 0x00, 0x00, 0x00, 0x02, 0x00, 0x50,
     0x32, 0x02, 0x00, 0x41, 0x62, 0x02, 0x00, 0x04, 0x00, 0x02, 0x00, 0x04, 0x00, 0x02, 0x00,
     0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x00, 0x78, 0x7C, 0x7C, 0x7C, 0x7C, 0x7C, 0x32});

// Writes a text as the records store it: the byte length in two bytes, low byte first, then the
// bytes themselves. For example, "Ab" gives 0x02 0x00 'A' 'b'. The length loses its high bits
// above 65535, so only short texts go through here.
std::string text16(std::string_view s) {
    std::string out;
    out += static_cast<char>(s.size() & 0xFF);
    out += static_cast<char>(s.size() >> 8);
    return out + std::string(s);
}

// One record as another program might write it: parent key (null when empty),
// key, name, image 4 as a byte, no other image, flags clear, data string.
std::string record(std::string_view parent, std::string_view key, std::string_view name,
                   std::string_view tag = "|||||0") {
    std::string r;
    // A root record has no parent key, so it takes a fixed four-byte form instead of a
    // length-prefixed key.
    if (parent.empty())
        r += bytes({1, 0, 1, 0});
    else
        r += bytes({8, 0}) + text16(parent) + bytes({3, 0, 4, 0, 0, 0});
    r += text16(key) + text16(name);
    // A fixed run of eleven bytes for the images and flags. Offsets counted back from a record's
    // end, as in the corrupt-code case, pass through it.
    r += bytes({17, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0});
    return r + text16(tag);
}

// One node's visible attributes, compared field by field through the defaulted equality. The
// images stay optional, since a node may have no selected or expanded image.
struct Attributes {
    std::string key, parent, text, tag;
    int image;
    std::optional<int> selected, expandedImage;
    bool checked, expanded;
    bool operator==(const Attributes&) const = default;
};

// Prints a node on one line so that a failed comparison shows which node differs; "-" marks an
// image that is absent.
std::ostream& operator<<(std::ostream& os, const Attributes& a) {
    return os << a.key << " under " << a.parent << " \"" << a.text << "\" [" << a.tag << "] img "
              << a.image << "/" << (a.selected ? std::to_string(*a.selected) : "-") << "/"
              << (a.expandedImage ? std::to_string(*a.expandedImage) : "-") << " chk " << a.checked
              << " exp " << a.expanded;
}

// Every node in tree order (depth first), with its parent's key.
std::vector<Attributes> snapshot(const TaskTree& t) {
    // Walks with an explicit stack. Children are pushed in reverse so the first child is popped
    // next, which gives depth-first preorder.
    std::vector<Attributes> out;
    std::vector<NodeId> stack{t.root()};
    while (!stack.empty()) {
        const NodeId id = stack.back();
        stack.pop_back();
        const TaskNode& n = t.node(id);
        // The root's parent is recorded as an empty key.
        out.push_back({n.key, n.parent == kNoNode ? "" : t.node(n.parent).key, n.text, n.tag,
                       n.image, n.selectedImage, n.expandedImage, n.checked, n.expanded});
        stack.insert(stack.end(), n.children.rbegin(), n.children.rend());
    }
    return out;
}

// An absent key gives "(missing)", so a lost record fails clearly and is never mistaken for the
// root's empty parent.
std::string parentOf(const TaskTree& t, std::string_view key) {
    const NodeId id = t.find(key);
    if (id == kNoNode)
        return "(missing)";
    const NodeId p = t.node(id).parent;
    return p == kNoNode ? "" : t.node(p).key;
}

// Keeps the problems in the order they were reported, so the tests check that order as well as the
// kinds.
std::vector<Kind> kinds(const TareasLoad& r) {
    std::vector<Kind> out;
    for (const auto& p : r.problems)
        out.push_back(p.kind);
    return out;
}

}  // namespace

// The hand-written bytes must equal what the encoder writes, and must decode back to the same
// tree, so both directions rest on one example.
TEST(TaskStore, WorkedBytesBothWays) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "Raiz", IMG_RAIZ);
    t.setExpanded(r, true);
    const NodeId p = t.addChild(r, "P2", "Ab", IMG_PAGINA);
    t.setSelectedImage(p, IMG_PAGINA);
    t.setExpandedImage(p, 0);
    t.setTag(p, "x|||||2");
    const auto out = encodeTareas(t);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, kRootRecord + kPageRecord);

    TaskTree back;
    const TareasLoad load = decodeTareas(kRootRecord + kPageRecord, back, "unused");
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(load.records, 2u);
    // The page's selected image comes back empty even though it was set before encoding: it is
    // written but not read back.
    EXPECT_EQ(snapshot(back),
              (std::vector<Attributes>{
                  {"CR", "", "Raiz", "", 1, std::nullopt, std::nullopt, false, true},
                  {"P2", "CR", "Ab", "x|||||2", 4, std::nullopt, 0, false, false},
              }));
}

// Records go out one parent at a time: all of a node's children first, then each child's own walk,
// whatever order the nodes were made in.
TEST(TaskStore, RecordOrderIsChildrenThenEachChildsWalk) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    const NodeId a = t.addChild(r, "C2", "A", 2);
    const NodeId moved = t.addChild(r, "P9", "moved", 4);
    t.addChild(r, "P2", "B", 4);
    const NodeId c = t.addChild(r, "C3", "C", 2);
    t.addChild(a, "P3", "A1", 4);
    t.addChild(a, "P4", "A2", 4);
    t.addChild(c, "P5", "C1", 4);
    const NodeId late = t.addChild(c, "C4", "late folder", 2);
    // P9 was made before C4, so creation order would write it first; the walk puts it last.
    t.move(moved, late);  // moved under a folder made after it

    const std::string out = *encodeTareas(t);
    std::vector<std::pair<std::size_t, std::string>> at;
    for (const char* key : {"CR", "C2", "P2", "C3", "P3", "P4", "P5", "C4", "P9"})
        at.emplace_back(out.find(text16(key)), key);  // a key's first use is its own record
    // Sorting by offset turns the first uses of the keys into the order the records appear in the
    // file.
    std::sort(at.begin(), at.end());
    std::string order;
    for (const auto& [pos, key] : at)
        order += key + " ";
    // Traced: CR; then its children C2, P2, C3 (P9 has moved away); then C2's children P3 and P4;
    // then C3's P5 and C4; then C4's only child, P9.
    EXPECT_EQ(order, "CR C2 P2 C3 P3 P4 P5 C4 P9 ");
}

TEST(TaskStore, SaveAndLoadKeepTheTree) {
    TempDir dir;
    TaskTree t;
    const NodeId r = t.addRoot("CR", "Raíz", 1);
    // The root's children stand in their sorted order already, since loading
    // sorts them; the deeper levels keep whatever order they have.
    const NodeId f = t.addChild(r, "C2", "Ärger", 2);
    t.setSelectedImage(f, 3);
    t.setExpandedImage(f, 3);
    t.setTag(f, "|||||2");
    t.setExpanded(f, true);
    const NodeId opened = t.addChild(f, "P3", "zeta opened", 4);
    t.setTag(opened, "http://z|||||0");
    t.setImage(opened, IMG_PAGINA_MARCADA);
    const NodeId checked = t.addChild(f, "P2", "alpha checked", 5);
    t.setChecked(checked, true);
    // Non-ASCII text, line breaks, commas and an empty line sit inside fields, to show that each
    // one survives a round trip unchanged.
    t.setTag(checked, "https://ä.example/|first line\r\nsecond|k, w|notes\r\n\r\nmore|1/2/2026|1");
    const NodeId g = t.addChild(r, "C3", "日本語", 2);
    t.addChild(g, "C4", "empty folder", 2);
    const NodeId page = t.addChild(r, "PA", "Émile", 4);
    t.setTag(page, "http://e|||||2");

    TaskStore store(dir / "Tareas.mwl");
    ASSERT_TRUE(store.guardarTareas(t).ok);
    // The save itself resets the page's image to 4; the checked page keeps image 5.
    EXPECT_EQ(t.node(opened).image, 4);  // the mark of an opened page is not kept
    EXPECT_EQ(t.node(checked).image, 5);

    // The snapshot is taken after the save, so the opened page is already expected with image 4.
    std::vector<Attributes> expected = snapshot(t);
    for (auto& a : expected)
        a.selected.reset();  // written, but not read back
    // The root was never set expanded here, yet a load gives it expanded.
    expected[0].expanded = true;

    TaskTree back;
    TaskStore again(dir / "Tareas.mwl");
    const TareasLoad load = again.cargarTareas(back, "unused");
    EXPECT_FALSE(load.missing);
    EXPECT_TRUE(load.problems.empty());
    EXPECT_EQ(snapshot(back), expected);
    // A save leaves no temporary twin behind in the folder.
    EXPECT_TRUE(test::temporaryFilesIn(dir.path()).empty());
}

TEST(TaskStore, MissingOrUnreadableFileGivesTheRootAlone) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    dir.write("empty/Tareas.mwl", "");
    struct Case {
        fs::path file;
        bool missing;
        std::vector<Kind> problems;
    };
    // A missing file is reported as missing; an empty file is not missing and has no problems; a
    // folder in place of the file cannot be read. Each case still yields the root with the name
    // given.
    const Case cases[] = {
        {dir / "Tareas.mwl", true, {}},
        {dir / "empty/Tareas.mwl", false, {}},
        {dir / "folder", false, {Kind::Unreadable}},
    };
    for (const Case& c : cases) {
        TaskTree t;
        TaskStore store(c.file);
        const TareasLoad load = store.cargarTareas(t, "Raíz del árbol");
        EXPECT_EQ(load.missing, c.missing) << c.file;
        EXPECT_EQ(kinds(load), c.problems) << c.file;
        EXPECT_EQ(snapshot(t),
                  (std::vector<Attributes>{{"CR", "", "Raíz del árbol", "", 1, std::nullopt,
                                            std::nullopt, false, true}}));
    }
    EXPECT_FALSE(fs::exists(dir / "Tareas.mwl"));  // loading creates nothing

    // What could not be read is never saved over.
    TaskTree t;
    // Once this store has failed to read its path, it refuses to save, so the folder at that path
    // is never replaced.
    TaskStore store(dir / "folder");
    store.cargarTareas(t, "R");
    EXPECT_FALSE(store.guardarTareas(t).ok);
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
}

TEST(TaskStore, TruncatedOrCorruptTailKeepsTheRecordsBefore) {
    const std::string good = kRootRecord + kPageRecord;
    std::string badCode = record("CR", "P3", "x");
    // Counting back 14 bytes passes the 8 bytes of the length-prefixed "|||||0" and lands 6 bytes
    // into the fixed run.
    badCode[badCode.size() - 14] = 9;  // the image's type code: no such code
    struct Case {
        std::string file;
        Kind kind;
        std::size_t records;
    };
    // A partial page after two whole records; a lone stray byte; the 45-byte page record cut one
    // byte short, which leaves the root alone; and a bad code, after which reading stops, so the
    // valid record that follows is lost too.
    const Case cases[] = {
        {good + kPageRecord.substr(0, 30), Kind::Truncated, 2},
        {good + "\x08", Kind::Truncated, 2},
        {kRootRecord + kPageRecord.substr(0, 44), Kind::Truncated, 1},
        {good + badCode + record("CR", "P4", "after"), Kind::Corrupt, 2},
    };
    for (const Case& c : cases) {
        TaskTree t;
        const TareasLoad load = decodeTareas(c.file, t, "unused");
        EXPECT_EQ(load.records, c.records);
        EXPECT_EQ(kinds(load), std::vector<Kind>{c.kind});
        EXPECT_TRUE(load.damaged());
        EXPECT_EQ(t.size(), c.records);
        // The root keeps the name read from its record, not the fallback name, because its record
        // came through whole.
        EXPECT_EQ(t.node(t.root()).text, "Raiz");
    }
}

TEST(TaskStore, UnsoundRecordsAreKeptAndReported) {
    const std::string file = record("", "CR", "Root", "") +        //
                             record("CR", "C2", "folder") +        //
                             record("CX", "P2", "orphan") +        // parent in no record
                             record("CR", "P3", "first P3") +      //
                             record("C2", "P3", "second P3") +     // repeated key
                             record("C5", "C4", "early") +         // parent comes later
                             record("CR", "C5", "late parent") +   //
                             record("C4", "P4", "under early") +   //
                             record("P3", "P5", "under a page") +  //
                             record("", "C6", "second root") +     //
                             record("CY", "C7", "orphan branch") + record("C7", "P6", "in branch");
    TaskTree t;
    const TareasLoad load = decodeTareas(file, t, "unused");
    EXPECT_TRUE(load.damaged());
    // Twelve records go in, and all twelve end up as nodes: none is dropped.
    EXPECT_EQ(t.size(), 12u);  // every record is in the tree

    // A record whose parent appears in no record is placed under the root.
    EXPECT_EQ(parentOf(t, "P2"), "CR");
    EXPECT_EQ(t.node(t.find("P3")).text, "first P3");
    const auto repeated = std::find_if(load.problems.begin(), load.problems.end(),
                                       [](const auto& p) { return p.kind == Kind::RepeatedKey; });
    ASSERT_NE(repeated, load.problems.end());
    EXPECT_EQ(repeated->text, "second P3");
    // Keys P2 to P6 are taken in this file, so P7 is the first free key.
    EXPECT_EQ(repeated->keptAs, "P7");  // free, and used by no other record of the file
    EXPECT_EQ(t.node(t.find("P7")).text, "second P3");
    EXPECT_EQ(parentOf(t, "P7"), "C2");
    // C4 names a parent that comes later; it waits, and then goes under C5 once C5 is read. P4
    // follows it under C4.
    EXPECT_EQ(parentOf(t, "C4"), "C5");
    EXPECT_EQ(parentOf(t, "P4"), "C4");
    // A record placed under a page is moved to the root, and so is a second root.
    EXPECT_EQ(parentOf(t, "P5"), "CR");
    EXPECT_EQ(parentOf(t, "C6"), "CR");
    EXPECT_EQ(parentOf(t, "C7"), "CR");
    EXPECT_EQ(parentOf(t, "P6"), "C7");

    std::vector<std::pair<Kind, std::string>> reported;
    for (const auto& p : load.problems)
        reported.emplace_back(p.kind, p.key);
    // Problems found while reading come first, in file order. Unknown parents follow, known only
    // once the file has ended, and then the repeated key. So P2 is reported after C6, though it
    // came earlier in the file.
    EXPECT_EQ(reported, (std::vector<std::pair<Kind, std::string>>{
                            {Kind::ParentLater, "C4"},
                            {Kind::PageParent, "P5"},
                            {Kind::SecondRoot, "C6"},
                            {Kind::UnknownParent, "P2"},
                            {Kind::UnknownParent, "C7"},
                            {Kind::RepeatedKey, "P3"},  // placed once every key is known
                        }));
    // Every problem names its key and its text, and its message quotes both in the same fixed
    // form.
    for (const auto& p : load.problems) {
        EXPECT_FALSE(p.key.empty()) << p.message;
        EXPECT_FALSE(p.text.empty()) << p.message;
        EXPECT_NE(p.message.find("key \"" + p.key + "\", name \"" + p.text + "\""),
                  std::string::npos)
            << p.message;
    }
}

TEST(TaskStore, ProblemsOfPlacedRecordsNameThem) {
    // Image given as a text that is no number; the other images empty.
    const auto badImage = [](std::string_view parent, std::string_view key, std::string_view name) {
        std::string r = parent.empty() ? bytes({1, 0, 1, 0})
                                       : bytes({8, 0}) + text16(parent) + bytes({3, 0, 4, 0, 0, 0});
        return r + text16(key) + text16(name) + bytes({8, 0}) + text16("x") +
               bytes({0, 0, 0, 0, 0, 0, 0, 0}) + text16("|||||0");
    };
    TaskTree t;
    const TareasLoad load =
        decodeTareas(badImage("", "CR", "root name") + record("CR", "P2", "page") +
                         badImage("P2", "P3", "under a page"),
                     t, "unused");
    std::vector<std::tuple<Kind, std::string, std::string>> reported;
    for (const auto& p : load.problems)
        reported.emplace_back(p.kind, p.key, p.text);
    // One record can report more than one problem: P3 reports its page parent first and then its
    // bad image. A bad image does not stop the first record from becoming the root.
    EXPECT_EQ(reported, (std::vector<std::tuple<Kind, std::string, std::string>>{
                            {Kind::BadImage, "CR", "root name"},
                            {Kind::PageParent, "P3", "under a page"},
                            {Kind::BadImage, "P3", "under a page"},
                        }));
    EXPECT_EQ(t.node(t.find("P3")).text, "under a page");
    // The record with a bad image is still kept, and is placed under the root.
    EXPECT_EQ(parentOf(t, "P3"), "CR");
}

// The first record names a parent, CQ, that is in no record. A root CR is made with the name
// passed in, C2 is put under it, and the loss of CQ is reported as NoRoot and UnknownParent.
TEST(TaskStore, FirstRecordWithAParentGetsARootMadeForIt) {
    TaskTree t;
    const TareasLoad load =
        decodeTareas(record("CQ", "C2", "a") + record("C2", "P2", "b"), t, "Raíz");
    EXPECT_EQ(t.node(t.root()).key, "CR");
    EXPECT_EQ(t.node(t.root()).text, "Raíz");
    EXPECT_EQ(parentOf(t, "C2"), "CR");
    EXPECT_EQ(parentOf(t, "P2"), "C2");
    EXPECT_EQ(kinds(load), (std::vector<Kind>{Kind::NoRoot, Kind::UnknownParent}));
}

TEST(TaskStore, TextsAreDecodedFieldByField) {
    // A name in Windows-1252 beside a data string in UTF-8, in one record.
    TaskTree t;
    decodeTareas(record("", "CR", "R", "") +
                     record("CR", "P2", "Caf\xE9 \x80", "r\xC3\xA9sum\xC3\xA9|||||2"),
                 t, "unused");
    // Each field is checked for UTF-8 on its own. A Windows-1252 name and a UTF-8 tag in the same
    // record both come out as UTF-8.
    EXPECT_EQ(t.node(t.find("P2")).text, "Café €");
    EXPECT_EQ(t.node(t.find("P2")).tag, "résumé|||||2");
    // and written back as UTF-8
    EXPECT_NE(encodeTareas(t)->find(text16("Caf\xC3\xA9 \xE2\x82\xAC")), std::string::npos);
}

TEST(TaskStore, EachTextIsUtf8OnlyWhenItIsValidWhereverItsBytesStand) {
    // Sequences valid and not, at every place in ASCII runs longer than the
    // words the check takes at once; the common decoder is the measure.
    const std::string_view pieces[] = {
        "\xC3\xA9",          // é
        "\xE2\x82\xAC",      // €
        "\xF0\x9F\x98\x80",  // a four-byte one
        "\xE9",              // é in Windows-1252
        "\xE2\x82",          // a sequence cut short
        "\xC0\xAF",          // overlong
        "\xED\xA0\x80",      // a surrogate
        "\xC3\xA9\xE9",      // valid, then not
    };
    for (std::string_view piece : pieces) {
        for (std::size_t at = 0; at <= 20; ++at) {
            // The piece sits at each offset from 0 to 20 inside a run of 20 ASCII letters, so it
            // crosses any boundary of the words the check reads.
            std::string name =
                std::string(at, 'a') + std::string(piece) + std::string(20 - at, 'b');
            SCOPED_TRACE(::testing::PrintToString(name));
            TaskTree t;
            decodeTareas(record("", "CR", "R", "") + record("CR", "P2", name, name), t, "unused");
            // The shared text helpers are the measure: valid UTF-8 is kept as it is, and anything
            // else is read as Windows-1252.
            const std::string expected =
                text::isValidUtf8(name) ? name : text::windows1252ToUtf8(name);
            EXPECT_EQ(t.node(t.find("P2")).text, expected);
            EXPECT_EQ(t.node(t.find("P2")).tag, expected);
        }
    }
}

TEST(TaskStore, SaveReplacesAStaleLongerTwinAndRefusesOverlongTexts) {
    TempDir dir;
    // A leftover temporary file longer than the new content must be replaced, not written over in
    // place. The saved file is exactly one root record, and the temporary file is gone.
    dir.write("Tareas.tmp", std::string(5000, 'x'));
    TaskTree t;
    const NodeId r = t.addRoot("CR", "Raiz", 1);
    t.setExpanded(r, true);
    TaskStore store(dir / "Tareas.mwl");
    ASSERT_TRUE(store.guardarTareas(t).ok);
    EXPECT_EQ(dir.read("Tareas.mwl"), kRootRecord);
    EXPECT_FALSE(fs::exists(dir / "Tareas.tmp"));

    const NodeId p = t.addChild(r, "P2", "long", 4);
    // 65535 is the largest length two bytes can hold, so this tag saves. One byte more fails, with
    // an error that names key P2, and the earlier file stays as it was.
    t.setTag(p, std::string(65535, 'a'));
    ASSERT_TRUE(store.guardarTareas(t).ok);
    const std::string saved = dir.read("Tareas.mwl");
    EXPECT_EQ(saved, *encodeTareas(t));
    EXPECT_EQ(saved.size(), kRootRecord.size() + 36 + 65535);
    t.setTag(p, std::string(65536, 'a'));
    const SaveResult failed = store.guardarTareas(t);
    EXPECT_FALSE(failed.ok);
    EXPECT_NE(failed.error.find("P2"), std::string::npos);
    EXPECT_EQ(dir.read("Tareas.mwl"), saved);  // the old file stays as it was
}

TEST(TaskStore, DamagedFileIsKeptOnceBeforeTheFirstSave) {
    TempDir dir;
    const std::string damaged = kRootRecord + kPageRecord + kPageRecord.substr(0, 10);
    dir.write("Tareas.mwl", damaged);
    TaskTree t;
    TaskStore store(dir / "Tareas.mwl");
    EXPECT_TRUE(store.cargarTareas(t, "R").damaged());
    // Loading a damaged file sets needsBackup. The first save then copies the damaged bytes to
    // Tareas.mwl.bak, and a second save makes no further backup.
    EXPECT_TRUE(store.needsBackup());
    ASSERT_TRUE(store.guardarTareas(t).ok);
    ASSERT_TRUE(store.backup());
    EXPECT_EQ(store.backup()->filename(), "Tareas.mwl.bak");
    EXPECT_EQ(dir.read("Tareas.mwl.bak"), damaged);
    EXPECT_EQ(dir.read("Tareas.mwl"), *encodeTareas(t));
    ASSERT_TRUE(store.guardarTareas(t).ok);
    EXPECT_FALSE(fs::exists(dir / "Tareas.mwl.bak.2"));
}

TEST(TaskStore, AnyCutOrDamagedByteLoadsWhatItCan) {
    const std::string file =
        tarvelo::readWholeFile(tarvelo::test::dataFile("tree/Tareas.mwl")).value();
    TaskTree whole;
    ASSERT_TRUE(decodeTareas(file, whole, "R").problems.empty());
    std::size_t lastRecords = 0;
    // Every prefix of a clean file, from empty upward. The record count never falls as the cut
    // grows. When no record is complete, the made root alone makes up the tree, which is why the
    // size is at least 1. The only problem ever reported is Truncated.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        TaskTree t;
        const TareasLoad load = decodeTareas(std::string_view(file).substr(0, cut), t, "R");
        // Every complete record is in; a cut inside a record is told as such.
        EXPECT_EQ(t.size(), std::max<std::size_t>(load.records, 1)) << cut;
        EXPECT_GE(load.records, lastRecords) << cut;
        lastRecords = load.records;
        for (const auto& p : load.problems)
            EXPECT_EQ(p.kind, Kind::Truncated) << cut;
    }
    for (std::size_t at = 0; at < file.size(); ++at) {
        // Every byte is overwritten in turn with three different values. Whatever the decoder
        // makes of the result, there is a tree, and its root has no parent.
        for (char b : {'\x00', '\xFF', '\x08'}) {
            std::string bad = file;
            bad[at] = b;
            TaskTree t;
            decodeTareas(bad, t, "R");
            ASSERT_FALSE(t.empty()) << at;
            EXPECT_EQ(t.node(t.root()).parent, kNoNode);
        }
    }
}

TEST(TaskStore, AFileReadInPiecesLoadsAsItsBytesDo) {
    // Several megabytes, so that the file is read in more than one piece, with
    // data strings of up to 60 000 bytes that straddle the pieces' ends.
    TaskTree big;
    const NodeId root = big.addRoot("CR", "R", IMG_RAIZ);
    NodeId folder = root;
    // Every hundredth index makes a new folder under the root, and the pages after it go into that
    // folder; pages before index 100 go straight under the root. Each index that is a multiple of
    // 997 gets a 60 000-byte tag.
    for (int i = 2; i < 30000; ++i) {
        if (i % 100 == 0) {
            folder = big.addChild(root, hexKey('C', i), "Carpeta " + std::to_string(i), 2);
            continue;
        }
        const NodeId p = big.addChild(folder, hexKey('P', i), "Página " + std::to_string(i), 4);
        big.setTag(
            p, std::string(i % 997 == 0 ? 60000 : 150, static_cast<char>('a' + i % 26)) + "|||||1");
    }
    const std::string file = *encodeTareas(big);
    ASSERT_GT(file.size(), 6'000'000u);

    // The whole file; the file three bytes short; and two cuts at points deep inside it.
    std::vector<std::string> cases = {file, file.substr(0, file.size() - 3),
                                      file.substr(0, 3'300'001), file.substr(0, 2'097'153)};
    // No record from the one of P4E21 on: its second value gets a type
    // code that no value has.
    const std::size_t relation = file.find(bytes({3, 0, 4, 0, 0, 0}) + text16("P4E21"));
    ASSERT_NE(relation, std::string::npos);
    ASSERT_GT(relation, 4'000'000u);
    cases.push_back(file);
    cases.back()[relation] = '\x7F';
    TempDir dir;
    for (std::size_t c = 0; c < cases.size(); ++c) {
        SCOPED_TRACE(c);
        TaskTree fromMemory, fromFile;
        // Decoding the same bytes from memory is the reference. The load from the file must match
        // it in record count, problem kinds, messages and tree.
        const TareasLoad expected = decodeTareas(cases[c], fromMemory, "R");
        TaskStore store(dir.write("Tareas.mwl", cases[c]));
        const TareasLoad load = store.cargarTareas(fromFile, "R");
        EXPECT_EQ(load.records, expected.records);
        EXPECT_EQ(kinds(load), kinds(expected));
        ASSERT_EQ(load.problems.size(), expected.problems.size());
        for (std::size_t i = 0; i < load.problems.size(); ++i)
            EXPECT_EQ(load.problems[i].message, expected.problems[i].message);
        EXPECT_EQ(snapshot(fromFile), snapshot(fromMemory));
        // The whole file gives every entry; each damaged one tells one problem.
        if (c == 0) {
            EXPECT_EQ(fromFile.size(), big.size());
        }
        // The whole file reports no problem, and each cut or corrupt variant reports exactly one.
        EXPECT_EQ(load.problems.size(), c == 0 ? 0u : 1u);
    }
}

TEST(TaskStore, KeyTakenWhileARecordWaitsForItsParent) {
    // P2 waits for C5; another P2 comes first; both are kept.
    TaskTree t;
    const TareasLoad load =
        decodeTareas(record("", "CR", "R", "") + record("C5", "P2", "waiting") +
                         record("CR", "P2", "placed") + record("CR", "C5", "late parent"),
                     t, "unused");
    EXPECT_EQ(t.size(), 4u);
    EXPECT_EQ(t.node(t.find("P2")).text, "placed");
    ASSERT_EQ(kinds(load), (std::vector<Kind>{Kind::ParentLater, Kind::RepeatedKey}));
    // The kept key is not fixed here; what matters is that it is in the tree and holds the waiting
    // record under C5.
    const std::string kept = load.problems[1].keptAs;
    ASSERT_NE(t.find(kept), kNoNode);
    EXPECT_EQ(t.node(t.find(kept)).text, "waiting");
    EXPECT_EQ(parentOf(t, kept), "C5");
}

TEST(TaskStore, RepeatedKeyKeepsItsFirstCharacterWhole) {
    // The kept key begins with the same whole character, so it stays UTF-8.
    const std::pair<std::string, std::string> cases[] = {
        {"\xC3\x89X",
         "\xC3\x89"
         "2"},
        {"\xE2\x82\xAC"
         "9",
         "\xE2\x82\xAC"
         "2"},
        {"\xF0\x9F\x93\x81",
         "\xF0\x9F\x93\x81"
         "2"},
    };
    for (const auto& [key, expected] : cases) {
        SCOPED_TRACE(key);
        TaskTree t;
        const TareasLoad load = decodeTareas(
            record("", "CR", "R", "") + record("CR", key, "one") + record("CR", key, "two"), t,
            "unused");
        ASSERT_EQ(kinds(load), (std::vector<Kind>{Kind::RepeatedKey}));
        EXPECT_EQ(load.problems[0].keptAs, expected);
        EXPECT_EQ(t.node(t.find(expected)).text, "two");
    }
}
