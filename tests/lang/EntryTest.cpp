/*
 * Tests the lookup of "[id]=field|field" entries in language text. findEntry takes the first entry
 * whose bracketed id matches exactly, wherever it stands, reads up to the first CR or LF or the
 * end, and splits on "|". lookupEntry wraps that in a Mensaje whose fields fall back to the id
 * itself. readsAsNumber tells numeric ids apart from plain words.
 */
#include "lang/Entry.h"

#include <gtest/gtest.h>

using namespace tarvelo::lang;
using Fields = std::vector<std::string>;

// The "[0007]" case shows that the brackets delimit the id: a longer id holding the same digits
// does not match "007".
TEST(Entry, LooksUpTheFirstOccurrenceAndEndsAtTheLineBreak) {
    struct Case {
        const char* text;
        const char* id;
        Fields expected;
    } cases[] = {
        {"[0029]=Tarvelo\r\n", "0029", {"Tarvelo"}},
        {"[0021]=...|Elegir\r\n[0022]=Ir|Abrir\r\n", "0022", {"Ir", "Abrir"}},
        {"[007]=first\r\n[007]=second\r\n", "007", {"first"}},
        {"junk before [007]=found anywhere\r\n", "007", {"found anywhere"}},
        {"[007]=LF only\n[008]=next\n", "007", {"LF only"}},  // edited on Linux
        {"[007]=CR only\r[008]=next\r", "007", {"CR only"}},
        {"[007]=no line end", "007", {"no line end"}},
        {"[0036]=a|b||d|\r\n", "0036", {"a", "b", "", "d", ""}},
        {"[0039]=\r\n", "0039", {""}},
        {"[0007]=caption\r\n[007]=message\r\n",
         "007",
         {"message"}},  // ids of other lengths do not match
    };
    for (const auto& c : cases) {
        auto found = findEntry(c.text, c.id);
        ASSERT_TRUE(found) << c.text;
        EXPECT_EQ(*found, c.expected) << c.text;
    }
    EXPECT_FALSE(findEntry("[0029]=Tarvelo\r\n", "0030"));
    // A space between the bracket and "=" makes the entry unreadable.
    EXPECT_FALSE(findEntry("[0029] =Tarvelo\r\n", "0029"));
    EXPECT_FALSE(findEntry("", "0029"));
}

TEST(Entry, AMissingIdShowsItselfAndFieldsBeyondTheEntryAreEmpty) {
    // A missing id yields its own id as the only field, so the text shown names what is missing.
    const Mensaje missing = lookupEntry("[001]=a|b\r\n", "114");
    EXPECT_FALSE(missing.encontrado);
    EXPECT_EQ(missing.campos, Fields{"114"});
    EXPECT_EQ(missing.campo(1), "");

    const Mensaje found = lookupEntry("[001]=a|b\r\n", "001");
    EXPECT_TRUE(found.encontrado);
    EXPECT_EQ(found.campo(0), "a");
    EXPECT_EQ(found.campo(1), "b");
    EXPECT_EQ(found.campo(2), "");
    // Asking for any field past the last one gives an empty string, not an error.
    EXPECT_EQ(found.campo(99), "");
}

// Whitespace around the text, a sign, a decimal point and an exponent are accepted; an empty or
// lone sign or point, inner spaces, trailing letters and a dangling exponent are not.
TEST(Entry, TellsDesignedIdsFromPlainWords) {
    struct Case {
        const char* text;
        bool number;
    } cases[] = {
        {"0029", true},   {"  0118\r\n", true}, {"\t12.5 ", true},  {"-3", true},
        {"+.5", true},    {"1e3", true},        {"7.", true},       {"", false},
        {"-", false},     {"   ", false},       {"Tarvelo", false}, {"0029x", false},
        {"12 34", false}, {"1e", false},        {".", false},       {"Espa\xC3\xB1ol", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readsAsNumber(c.text), c.number) << '"' << c.text << '"';
}
