/*
 * Tests buscarNodos and filaDetalle on small trees whose page tags hold six '|'-separated fields,
 * the last being a state digit. The search cases show that matching ignores case, including
 * non-ASCII letters such as ß, the Kelvin sign and the dotted capital I. They also show that a
 * node's name and its whole tag are matched as separate strings, so a match never spans the two.
 * The row test shows how a tag fills the detail columns and how the state digit picks a name.
 */
#include "tree/Busqueda.h"

#include <gtest/gtest.h>

using namespace tarvelo;

namespace {

// The root gets no tag, which is why "|" leaves CR out. P3's address "abcabcab" repeats a prefix,
// to check that a match can start partway through a repeat.
TaskTree sampleTree() {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "Raiz", IMG_RAIZ);
    const NodeId f = t.addChild(r, "C2", "Música", IMG_CARPETA);
    t.setTag(f, "|||||0");
    const NodeId p = t.addChild(f, "P2", "NEWS", IMG_PAGINA);
    t.setTag(p, "http://news.example/|daily\r\nreading|kw|only in notes ÄÖ|1/1/2026|2");
    const NodeId q = t.addChild(r, "P3", "Straße", IMG_PAGINA);
    t.setTag(q, "http://x/abcabcab|||||1");
    const NodeId k = t.addChild(r, "P4", "\u212Aelvin ab", IMG_PAGINA);  // Kelvin sign
    t.setTag(k, "cd|||||0");
    const NodeId i = t.addChild(r, "P5", "\u0130stanbul", IMG_PAGINA);  // dotted capital I
    t.setTag(i, "|||||0");
    const NodeId m = t.addChild(r, "P6", "Física y MÚSICA", IMG_PAGINA);
    t.setTag(m, "|||||0");
    return t;
}

// An empty id list gives "", so a case expecting no match compares against "".
std::string keys(const TaskTree& t, const std::vector<NodeId>& ids) {
    std::string s;
    for (NodeId id : ids)
        s += (s.empty() ? "" : " ") + t.node(id).key;
    return s;
}

}  // namespace

TEST(Busqueda, FindsTheTextInNameOrWholeDataString) {
    const TaskTree t = sampleTree();
    // "2" finds only P2 although C2's key holds a 2, so keys are not searched. P2 matches on its
    // tag's date and state digit.
    const std::pair<const char*, const char*> cases[] = {
        {"", "CR C2 P2 P3 P4 P5 P6"},
        {"|", "C2 P2 P3 P4 P5 P6"},
        {"2", "P2"},  // the maximised page, by its state digit (and its date)
        {"news", "P2"},
        {"ONLY IN NOTES", "P2"},
        {"äö", "P2"},
        {"MÚSICA", "C2 P6"},
        {"música", "C2 P6"},  // "física" holds the same ASCII run first
        {"ísica y", "P6"},
        {"STRAßE", "P3"},
        {"daily\r\nREADING", "P2"},
        {"abcabcab", "P3"},
        {"bcabca", "P3"},
        {"abcabcabc", ""},
        {"X/ABCABCAB", "P3"},
        {"2026|2", "P2"},
        {"kelvin", "P4"},
        {"ELVIN", "P4"},
        {"istanbul", "P5"},
        {"STANBUL", "P5"},
        {"abcd", ""},  // "ab" ends the name and "cd" starts the data: no match across
        {"raiz", "CR"},
        {"zzz", ""},
    };
    // The search text is streamed into each failure message, so a failing case names itself.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(keys(t, buscarNodos(t, text)), expected) << text;
}

TEST(Busqueda, ResultsFollowCollectionOrderNotTreeOrder) {
    TaskTree t;
    const NodeId r = t.addRoot("CR", "x", 1);
    const NodeId late = t.addChild(r, "C2", "x folder", 2);
    const NodeId early = t.addChild(r, "P2", "x page", 4);
    // Whatever order move and ordenarHijos leave the root's children in, the expected result keeps
    // the order the nodes were added: CR, C2, P2.
    t.move(early, late);
    t.ordenarHijos(r);
    EXPECT_EQ(keys(t, buscarNodos(t, "X")), "CR C2 P2");
}

TEST(Busqueda, RowsShowTheDataFieldsAndTheStateName) {
    const TaskTree t = sampleTree();
    const std::vector<std::string> estados{"Normal", "Minimizada", "Maximizada"};
    using Cols = std::array<std::string, 7>;
    // P2's six tag fields fill columns 1 to 5, and its last digit 2 indexes estados, giving
    // "Maximizada". P3's digit 1 gives "Minimizada".
    EXPECT_EQ(filaDetalle(t, t.find("P2"), estados).columns,
              (Cols{"NEWS", "http://news.example/", "daily\r\nreading", "kw", "only in notes ÄÖ",
                    "1/1/2026", "Maximizada"}));
    EXPECT_EQ(filaDetalle(t, t.find("P3"), estados).columns[6], "Minimizada");
    const FilaDetalle folder = filaDetalle(t, t.find("C2"), estados);
    EXPECT_TRUE(folder.folder);
    EXPECT_EQ(folder.columns, (Cols{"Música", "", "", "", "", "", ""}));
    EXPECT_EQ(filaDetalle(t, t.root(), estados).columns, (Cols{"Raiz", "", "", "", "", "", ""}));

    TaskTree odd;
    const NodeId r = odd.addRoot("CR", "R", 1);
    const NodeId p = odd.addChild(r, "P2", "short", 4);
    // Three fields fill only address, description and keywords. The "7" is not read as a state, so
    // the state column stays empty.
    odd.setTag(p, "a|b|7");  // too few fields, no state digit
    EXPECT_EQ(filaDetalle(odd, p, estados).columns, (Cols{"short", "a", "b", "7", "", "", ""}));
    odd.setTag(p, "a|||||2");
    // With no state names given, a valid digit still yields an empty name.
    EXPECT_EQ(filaDetalle(odd, p, {}).columns[6], "");  // no names known
}
