/*
 * Unit tests for TaskTree on its own. They cover adding with key and parent checks, refused and
 * accepted moves, subtree removal, observer notifications, child ordering, sort keys, key
 * allocation, and the checked and opened-page image marks. RecordingObserver turns every
 * notification into a line with the tree's state at that moment, so a single comparison checks the
 * whole sequence of before and after calls. The sort-key tests cover both the built-in Latin
 * folding and a real Spanish locale, which the test compiles with localedef into a temporary
 * folder.
 */
#include "tree/TaskTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tree/SortKey.h"

using namespace tarvelo;

// glibc keeps the LOCPATH search list it builds for a locale load for the rest
// of the process; the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:__argz_add_sep\n";
}

namespace {

// Writes every observer call as a line, with the tree's state at that moment,
// so a test sees both the order of the calls and what a view would find.
class RecordingObserver : public TaskTreeObserver {
  public:
    explicit RecordingObserver(const TaskTree& t) : tree(t) {}
    const TaskTree& tree;
    std::vector<std::string> calls;

    // Ids not in the tree print as a dash, which is how the first aboutToAdd line shows the root's
    // missing parent.
    std::string k(NodeId id) const { return tree.contains(id) ? tree.node(id).key : "-"; }
    // Comma-joined child keys, used to show the order before and after a reorder.
    std::string kids(NodeId id) const {
        std::string s;
        for (NodeId c : tree.node(id).children)
            s += (s.empty() ? "" : ",") + tree.node(c).key;
        return s;
    }
    // Called before insertion, so size still counts only the existing nodes: the root's own call
    // reads size 0.
    void nodeAboutToBeAdded(NodeId p, int row) override {
        calls.push_back("aboutToAdd " + k(p) + " row " + std::to_string(row) + " size " +
                        std::to_string(tree.size()));
    }
    void nodeAdded(NodeId n) override {
        calls.push_back("added " + k(n) + " row " + std::to_string(tree.rowOf(n)));
    }
    void nodeAboutToBeRemoved(NodeId n) override {
        calls.push_back("aboutToRemove " + k(n) + " row " + std::to_string(tree.rowOf(n)));
    }
    // Called after removal, so size already excludes the removed subtree.
    void nodeRemoved(NodeId p, int row) override {
        calls.push_back("removed " + k(p) + " row " + std::to_string(row) + " size " +
                        std::to_string(tree.size()));
    }
    // Reads the old parent and row from the tree, so this call is expected before the node is
    // relinked.
    void nodeAboutToBeMoved(NodeId n, NodeId np, int row) override {
        calls.push_back("aboutToMove " + k(n) + " from " + k(tree.node(n).parent) + " row " +
                        std::to_string(tree.rowOf(n)) + " to " + k(np) + " row " +
                        std::to_string(row));
    }
    void nodeMoved(NodeId n) override {
        calls.push_back("moved " + k(n) + " under " + k(tree.node(n).parent) + " row " +
                        std::to_string(tree.rowOf(n)));
    }
    void childrenAboutToBeReordered(NodeId p) override {
        calls.push_back("aboutToReorder " + k(p) + " " + kids(p));
    }
    // Gets the previous child order. The line prints only its size, next to the new order read
    // from the tree.
    void childrenReordered(NodeId p, const std::vector<NodeId>& old) override {
        calls.push_back("reordered " + k(p) + " " + kids(p) + " old size " +
                        std::to_string(old.size()));
    }
    void nodeAboutToChange(NodeId n, TaskField f) override {
        // Before the change: the old name is still there.
        calls.push_back("aboutToChange " + k(n) + " field " + std::to_string(static_cast<int>(f)) +
                        " text " + tree.node(n).text);
    }
    void nodeChanged(NodeId n) override { calls.push_back("changed " + k(n)); }
    void treeAboutToBeReset() override { calls.push_back("aboutToReset"); }
    void treeReset() override { calls.push_back("reset " + std::to_string(tree.size())); }
};

// Space-joined keys of a node's children, in row order.
std::string childKeys(const TaskTree& t, NodeId id) {
    std::string s;
    for (NodeId c : t.node(id).children)
        s += (s.empty() ? "" : " ") + t.node(c).key;
    return s;
}

// Space-joined names of a node's children, in row order.
std::string childTexts(const TaskTree& t, NodeId id) {
    std::string s;
    for (NodeId c : t.node(id).children)
        s += (s.empty() ? "" : " ") + t.node(c).text;
    return s;
}

}  // namespace

TEST(TaskTree, AddsInCollectionOrderAndRefusesBadAdds) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "Raiz", IMG_RAIZ);
    ASSERT_NE(r, kNoNode);
    // Only one root is allowed, so a second addRoot returns kNoNode.
    EXPECT_EQ(t.addRoot("CX", "second root", 1), kNoNode);
    const NodeId a = t.addChild(r, "C2", "A", IMG_CARPETA);
    const NodeId p = t.addChild(r, "P2", "page", IMG_PAGINA);
    t.addChild(a, "P3", "inner", IMG_PAGINA);
    // The refusals are a page as parent, a key already in use, an empty key and an unknown parent
    // id. None of them changes size.
    EXPECT_EQ(t.addChild(p, "P4", "under a page", IMG_PAGINA), kNoNode);
    EXPECT_EQ(t.addChild(r, "P2", "taken key", IMG_PAGINA), kNoNode);
    EXPECT_EQ(t.addChild(r, "", "no key", IMG_PAGINA), kNoNode);
    EXPECT_EQ(t.addChild(12345, "P5", "unknown parent", IMG_PAGINA), kNoNode);
    EXPECT_EQ(t.size(), 4u);
    // Ids follow insertion order here: P3, the fourth node added, has id 3.
    EXPECT_EQ(t.find("P3"), 3u);
    EXPECT_EQ(t.find("P4"), kNoNode);

    // addChildFrom leaves key and name to a caller it refuses, and takes
    // them when it adds.
    const struct {
        NodeId parent;
        std::string key;
    } refused[] = {{p, "P9"}, {r, "P2"}, {r, ""}, {12345, "P9"}};
    for (const auto& c : refused) {
        std::string key = c.key, text = "kept name";
        // Each case repeats one of the addChild refusals above, this time through the
        // reference-taking call.
        EXPECT_EQ(t.addChildFrom(c.parent, key, text, IMG_PAGINA), kNoNode) << c.key;
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(text, "kept name");
    }
    EXPECT_EQ(t.size(), 4u);
    {
        std::string key = "P9", text = "taken name";
        const NodeId added = t.addChildFrom(r, key, text, IMG_PAGINA);
        ASSERT_NE(added, kNoNode);
        EXPECT_EQ(t.find("P9"), added);
        EXPECT_EQ(t.node(added).text, "taken name");
        // Removed again, so the collection order checked below holds only the four original nodes.
        t.remove(added);
    }

    // Moving P3 to the root does not change the collection order.
    ASSERT_TRUE(t.move(t.find("P3"), r));
    std::string order;
    for (NodeId id : t.collectionOrder())
        order += t.node(id).key + " ";
    // The collection order stays in insertion order while the root's child order follows the move.
    EXPECT_EQ(order, "CR C2 P2 P3 ");
    EXPECT_EQ(childKeys(t, r), "C2 P2 P3");
}

TEST(TaskTree, MoveRefusalsAndSubtreeMoves) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    const NodeId a = t.addChild(r, "C2", "A", 2);
    const NodeId b = t.addChild(a, "C3", "B", 2);
    const NodeId c = t.addChild(b, "P2", "C", 4);
    const NodeId d = t.addChild(r, "C4", "D", 2);

    EXPECT_FALSE(t.move(r, d));  // the root
    EXPECT_FALSE(t.move(a, a));  // into itself
    EXPECT_FALSE(t.move(a, b));  // below itself
    EXPECT_FALSE(t.move(a, c));  // below itself, and a page
    EXPECT_FALSE(t.move(d, c));  // under a page
    EXPECT_EQ(childKeys(t, r), "C2 C4");

    // A carries B and its page C along, and C keeps B as its parent.
    ASSERT_TRUE(t.move(a, d));
    EXPECT_EQ(childKeys(t, r), "C4");
    EXPECT_EQ(t.node(c).parent, b);
    EXPECT_TRUE(t.isInSubtree(c, d));
    EXPECT_TRUE(t.move(a, d));  // already the last child there: no change
    EXPECT_EQ(childKeys(t, d), "C2");
}

TEST(TaskTree, RemoveTakesTheSubtreeAndTheRootEmptiesTheTree) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    const NodeId a = t.addChild(r, "C2", "A", 2);
    t.addChild(a, "P2", "x", 4);
    t.addChild(r, "P3", "y", 4);
    // Removing A also removes its page P2, leaving CR and P3.
    t.remove(a);
    EXPECT_EQ(t.size(), 2u);
    EXPECT_EQ(t.find("P2"), kNoNode);
    EXPECT_EQ(t.find("C2"), kNoNode);
    EXPECT_EQ(childKeys(t, r), "P3");
    // A removed key is free again.
    EXPECT_NE(t.addChild(r, "C2", "again", 2), kNoNode);

    t.remove(r);
    EXPECT_TRUE(t.empty());
    EXPECT_EQ(t.size(), 0u);
    EXPECT_EQ(t.find("P3"), kNoNode);
    // After the root is removed, a new root is accepted and the collection order restarts with it.
    EXPECT_NE(t.addRoot("CR", "new", 1), kNoNode);
    EXPECT_EQ(t.collectionOrder().size(), 1u);

    // Many removals and additions: every key is still found, and only live ones.
    const NodeId root = t.root();
    // Adds pages numbered 2 to 2999, removes the even ones, then re-adds the even ones below 1500.
    // This exercises key lookup through many frees and reuses: only even numbers from 1500 up must
    // stay missing.
    for (int n = 2; n < 3000; ++n)
        t.addChild(root, hexKey('P', n), "p", 4);
    for (int n = 2; n < 3000; n += 2)
        t.remove(t.find(hexKey('P', n)));
    for (int n = 2; n < 1500; n += 2)
        t.addChild(root, hexKey('P', n), "again", 4);
    for (int n = 2; n < 3000; ++n) {
        const NodeId id = t.find(hexKey('P', n));
        if (n % 2 == 0 && n >= 1500) {
            EXPECT_EQ(id, kNoNode) << n;
        } else {
            ASSERT_NE(id, kNoNode) << n;
            EXPECT_EQ(t.node(id).key, hexKey('P', n));
        }
    }
}

TEST(TaskTree, ObserverCallsSurroundEachChangeWithTheRightRows) {
    TaskTree t;
    RecordingObserver obs(t);
    t.addObserver(&obs);
    const NodeId r = t.addRoot("CR", "R", 1);
    const NodeId a = t.addChild(r, "C2", "b", 2);
    t.addChild(r, "C3", "a", 2);
    const NodeId p = t.addChild(r, "P2", "p", 4);
    // P2 goes from row 2 of CR to row 0 of the empty folder C2.
    t.move(p, a);
    // Sorting by name puts C3, named a, before C2, named b.
    t.ordenarHijos(r);
    t.setText(p, "q");
    t.setText(p, "q");  // no change, no call
    const NodeId c3 = t.find("C3");
    EXPECT_FALSE(t.setChildOrder(r, {a}));     // not every child
    EXPECT_FALSE(t.setChildOrder(r, {a, a}));  // not each once
    EXPECT_FALSE(t.setChildOrder(r, {a, p}));  // not a child
    EXPECT_TRUE(t.setChildOrder(r, {c3, a}));  // as they stand: no call
    EXPECT_TRUE(t.setChildOrder(r, {a, c3}));
    // With P2 inside C2, removing C2 yields one pair of calls for the branch's top node only. Size
    // 2 counts CR and C3.
    t.remove(a);
    // clear is reported as one reset, not as removals.
    t.clear();
    EXPECT_EQ(obs.calls, (std::vector<std::string>{
                             "aboutToAdd - row 0 size 0",
                             "added CR row 0",
                             "aboutToAdd CR row 0 size 1",
                             "added C2 row 0",
                             "aboutToAdd CR row 1 size 2",
                             "added C3 row 1",
                             "aboutToAdd CR row 2 size 3",
                             "added P2 row 2",
                             "aboutToMove P2 from CR row 2 to C2 row 0",
                             "moved P2 under C2 row 0",
                             "aboutToReorder CR C2,C3",
                             "reordered CR C3,C2 old size 2",
                             "aboutToChange P2 field 0 text p",
                             "changed P2",
                             "aboutToReorder CR C3,C2",
                             "reordered CR C2,C3 old size 2",
                             "aboutToRemove C2 row 0",
                             "removed CR row 0 size 2",
                             "aboutToReset",
                             "reset 0",
                         }));
    // After removeObserver, the new root adds nothing to the 20 recorded lines.
    t.removeObserver(&obs);
    t.addRoot("CR", "R", 1);
    EXPECT_EQ(obs.calls.size(), 20u);
}

TEST(TaskTree, OrderingPutsFoldersFirstEachGroupAlphabetical) {
    struct Child {
        const char* key;
        const char* text;
    };
    struct Case {
        std::vector<Child> children;
        const char* expected;
    };
    // All children get image 2, so folders are told apart by their C keys. The first case shows
    // both folders ahead of the pages. The last case shows lower case placed before upper case
    // when letters tie.
    const Case cases[] = {
        {{{"P2", "b"}, {"C2", "a"}, {"C3", "c"}, {"P3", "A"}}, "a c A b"},
        {{{"P2", "Zeta"}, {"P3", "émile"}, {"P4", "Eva"}, {"P5", "Emile"}, {"P6", "Ezra"}},
         "Emile émile Eva Ezra Zeta"},
        {{{"P2", "Äpfel"}, {"P3", "Zug"}, {"P4", "apfel"}, {"P5", "Bach"}}, "apfel Äpfel Bach Zug"},
        {{{"C2", "Ñu"}, {"C3", "nube"}, {"C4", "Oso"}, {"P2", "Łódź"}, {"P3", "Lyon"}},
         "Ñu nube Oso Łódź Lyon"},
        {{{"P2", "b"}, {"P3", "B"}, {"P4", "a"}}, "a b B"},
    };
    for (const Case& c : cases) {
        TaskTree t;
        const NodeId r = t.addRoot("CR", "R", 1);
        for (const Child& ch : c.children)
            t.addChild(r, ch.key, ch.text, 2);
        EXPECT_TRUE(t.ordenarHijos(r));
        EXPECT_EQ(childTexts(t, r), c.expected);
    }
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    EXPECT_FALSE(t.ordenarHijos(r));  // nothing to order
}

TEST(TaskTree, BuiltInSortKeyFoldsLatinLetters) {
    // Each pair must collate as the same letter, apart from accents and case.
    const std::pair<const char*, const char*> same[] = {
        {"À", "a"}, {"ÿ", "y"},  {"Ž", "z"},  {"ſ", "s"},  {"ő", "o"}, {"Ł", "l"},
        {"ı", "i"}, {"ß", "ss"}, {"Æ", "ae"}, {"œ", "oe"}, {"Ÿ", "y"}, {"Đ", "d"}};
    for (const auto& [accented, plain] : same) {
        const std::string a = builtInSortKey(accented);
        const std::string p = builtInSortKey(plain);
        // Only the part before the first NUL byte must match, while the full keys still order the
        // accented form.
        EXPECT_EQ(a.substr(0, a.find('\0')), p.substr(0, p.find('\0'))) << accented;
        // Still ordered between the plain letter and the next one.
        const std::string next = builtInSortKey(std::string(plain) + "a");
        // The accented form must sort after the plain letter yet before the plain letter followed
        // by a.
        EXPECT_LT(p, a) << accented;
        EXPECT_LT(a, next) << accented;
    }
}

TEST(TaskTree, SortKeysFollowARealLocale) {
    // A Spanish UTF-8 locale built into a folder of our own, found through LOCPATH.
    tarvelo::test::TempDir dir;
    // localedef compiles es_ES into the temporary folder. LOCPATH is set only while SortKeyMaker
    // loads the locale.
    const std::string cmd =
        "localedef -i es_ES -f UTF-8 '" + (dir / "es_ES.UTF-8").string() + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef (libc-bin, locales) is needed";
    ::setenv("LOCPATH", dir.path().c_str(), 1);
    const SortKeyMaker maker("es_ES.UTF-8");
    ::unsetenv("LOCPATH");
    ASSERT_TRUE(maker.usesLocale());
    std::vector<std::string> names{"b",     "Zeta", "Émile", "apfel", "Eva", "emile",
                                   "Äpfel", "B",    "Ñu",    "nube",  "Oso"};
    // Émile comes before emile in the input but after it in the result, so the locale's keys must
    // tell the two apart. stable_sort keeps input order only for equal keys.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        return maker.keyFor(a) < maker.keyFor(b);
    });
    EXPECT_EQ(names, (std::vector<std::string>{"apfel", "Äpfel", "b", "B", "emile", "Émile", "Eva",
                                               "nube", "Ñu", "Oso", "Zeta"}));
    // C, C.UTF-8 and a locale that cannot be loaded all report that no locale is used.
    EXPECT_FALSE(SortKeyMaker("C").usesLocale());
    EXPECT_FALSE(SortKeyMaker("C.UTF-8").usesLocale());
    EXPECT_FALSE(SortKeyMaker("xx_NOWHERE.UTF-8").usesLocale());
}

TEST(TaskTree, NewKeysAndExhaustion) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    // With only the root present, numbering starts at 2 for both prefixes. newKey returns an
    // optional that is empty when no number is left.
    EXPECT_EQ(t.newKey('P'), "P2");
    EXPECT_EQ(t.newKey('C'), "C2");
    std::vector<std::string> made;
    for (int i = 0; i < 9; ++i) {
        auto key = t.newKey('P');
        ASSERT_TRUE(key);
        made.push_back(*key);
        t.addChild(r, *key, "x", 4);
    }
    // Numbers are written in hex, so PA follows P9.
    EXPECT_EQ(made,
              (std::vector<std::string>{"P2", "P3", "P4", "P5", "P6", "P7", "P8", "P9", "PA"}));
    t.remove(t.find("P5"));
    EXPECT_EQ(t.newKey('P'), "P5");  // the first free number

    // Folders C2 to C7FFF take every folder number newKey hands out, so no C key is left, while
    // page keys are unaffected.
    for (int n = 2; n <= 0x7FFF; ++n)
        t.addChild(r, hexKey('C', n), "f", 2);
    EXPECT_EQ(t.node(t.find("C7FFF")).key, "C7FFF");
    EXPECT_FALSE(t.newKey('C'));
    EXPECT_EQ(t.newKey('P'), "P5");
}

TEST(TaskTree, KeyMaximaSkipsTheRootAndNonNumbers) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    // The root's CR key is not counted, leaving both maxima at 1.
    EXPECT_EQ(t.keyMaxima().folders, 1);
    EXPECT_EQ(t.keyMaxima().pages, 1);
    // The folder maximum stays 0x1F, so C8000, CFFFF, C12345 and Cxyz are not counted. P10 and Pa0
    // are below X2F0 either way.
    for (const char* key : {"C1F", "Cxyz", "C8000", "CFFFF", "P", "P10", "Pa0", "X2F0", "C12345"})
        t.addChild(r, key, "", 2);
    const KeyMaxima m = t.keyMaxima();
    EXPECT_EQ(m.folders, 0x1F);
    EXPECT_EQ(m.pages, 0x2F0);  // "X" keys count with the pages
}

TEST(TaskTree, TildarRamaAndOpenedMarks) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "R", 1);
    const NodeId f = t.addChild(r, "C2", "f", 2);
    const NodeId p = t.addChild(f, "P2", "p", 4);
    const NodeId g = t.addChild(f, "C3", "g", 2);
    const NodeId q = t.addChild(g, "P3", "q", 4);
    const NodeId other = t.addChild(r, "P4", "other", 5);  // opened, not checked

    // Checking a folder checks its whole branch and gives each page IMG_PAGINA_MARCADA, which is 5
    // here.
    t.tildarRama(f, true, IMG_PAGINA_MARCADA);
    for (NodeId n : {f, p, g, q})
        EXPECT_TRUE(t.node(n).checked) << t.node(n).key;
    EXPECT_EQ(t.node(p).image, 5);
    EXPECT_EQ(t.node(q).image, 5);
    EXPECT_EQ(t.node(g).image, 2);  // folders keep their image
    EXPECT_FALSE(t.node(r).checked);

    // Unchecked pages go back to image 4 and checked ones keep their mark.
    t.resetOpenedMarks();
    EXPECT_EQ(t.node(p).image, 5);  // checked: keeps the mark
    EXPECT_EQ(t.node(other).image, 4);

    // Unchecking the inner folder reaches only its branch: q gets image 4 back and p stays
    // checked.
    t.tildarRama(g, false, IMG_PAGINA);
    EXPECT_FALSE(t.node(q).checked);
    EXPECT_EQ(t.node(q).image, 4);
    EXPECT_TRUE(t.node(p).checked);
}
