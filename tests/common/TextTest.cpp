/*
 * Checks the text helpers that the rest of the program uses on file contents and names. Bytes that
 * form valid UTF-8 are decoded as they are, and anything else is decoded as Windows-1252. Strings
 * are counted and cut by character rather than by byte, and they are compared without regard to
 * case.
 */
#include "common/Text.h"

#include <gtest/gtest.h>

using namespace tarvelo::text;

TEST(Text, DecodesUtf8AsItIsAndAnythingElseAsWindows1252) {
    struct Case {
        std::string bytes, expected;
    } cases[] = {
        {"plain", "plain"},
        {"Espa\xC3\xB1ol", "Espa\xC3\xB1ol"},                                        // UTF-8 stays
        {"Espa\xF1ol", "Espa\xC3\xB1ol"},                                            // 1252 ñ
        {"\x80 \x93x\x94 \x9F", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC5\xB8"},  // € “ ” Ÿ
        {"\xEF\xBB\xBFwith bom", "with bom"},
        {"\xC3", "\xC3\x83"},                              // truncated sequence: 1252
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},  // encoded surrogate is no UTF-8
    };
    // A byte-order mark is dropped. One invalid sequence, even a truncated one, sends the whole
    // string down the 1252 path.
    for (const auto& c : cases)
        EXPECT_EQ(decodeFileText(c.bytes), c.expected) << c.bytes;
}

// s holds 17 bytes but 16 characters, so leftChars(s, 9) keeps 10 bytes. Counts past the end give
// the whole string or an empty one.
TEST(Text, CountsAndCutsCharactersNotBytes) {
    const std::string s = "TVL_Espa\xC3\xB1olc.txt";
    EXPECT_EQ(charCount(s), 16u);
    EXPECT_EQ(leftChars(s, 9), "TVL_Espa\xC3\xB1");
    EXPECT_EQ(dropChars(s, 4), "Espa\xC3\xB1olc.txt");
    EXPECT_EQ(leftChars(s, 100), s);
    EXPECT_EQ(dropChars(s, 100), "");
}

// Case folding reaches letters outside ASCII. An empty needle is always found, and accented
// letters never match plain ones.
TEST(Text, IgnoresCaseForEveryLetter) {
    EXPECT_EQ(foldCase("\xC3\x91"
                       "AND\xC3\x9A \xD0\x96"),
              "\xC3\xB1"
              "and\xC3\xBA \xD0\xB6");  // ÑANDÚ Ж
    EXPECT_TRUE(
        containsNoCase("Notas del \xC3\x91"
                       "and\xC3\xBA",
                       "\xC3\xB1"
                       "and\xC3\xBA"));
    EXPECT_TRUE(containsNoCase("ABC", "bc"));
    EXPECT_TRUE(containsNoCase("anything", ""));
    EXPECT_FALSE(containsNoCase("ab", "abc"));
    EXPECT_FALSE(containsNoCase("\xC3\xA9t\xC3\xA9", "ete"));  // accents still count
    EXPECT_TRUE(equalsNoCase("espa\xC3\xB1ol", "ESPA\xC3\x91OL"));
    EXPECT_FALSE(equalsNoCase("abc", "abd"));
}
