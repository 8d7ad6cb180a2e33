/*
 * Tests the tag helpers for pipe-separated fields: split and join give each other back exactly,
 * empty fields and line breaks included. The readers take the address before the first separator
 * and the window state from the final character. withLastVisit rewrites the fifth field only, and
 * leaves a tag with too few fields as it was. isStorableField turns down any text that holds the
 * separator.
 */
#include "tree/Tag.h"

#include <gtest/gtest.h>

using namespace tarvelo;

TEST(Tag, SplitAndJoinKeepEveryField) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {""}},
        {"|||||0", {"", "", "", "", "", "0"}},
        {"http://x|d\r\ne|k||1.1.2020|2", {"http://x", "d\r\ne", "k", "", "1.1.2020", "2"}},
        {"a|b", {"a", "b"}},
    };
    for (const auto& [tag, fields] : cases) {
        EXPECT_EQ(tag::split(tag), fields) << tag;
        EXPECT_EQ(tag::join(fields), tag);
    }
}

TEST(Tag, ReadersTakeFieldsWithoutSplitting) {
    EXPECT_EQ(tag::address("http://a.b/?q=1|x|||y|2"), "http://a.b/?q=1");
    EXPECT_EQ(tag::address("no separator"), "no separator");
    EXPECT_EQ(tag::windowState("x|||||2"), 2);
    EXPECT_EQ(tag::windowState("x|||||1"), 1);
    // A tag that ends in the separator reads as state 0, the same as an empty tag.
    EXPECT_EQ(tag::windowState("x|||||"), 0);
    EXPECT_EQ(tag::windowState(""), 0);
    EXPECT_EQ(tag::windowState("x|||||0|9"), 9);  // the last character of the whole string
}

TEST(Tag, WithLastVisitReplacesOnlyTheFifthField) {
    EXPECT_EQ(tag::withLastVisit("a|b|c|d|old stamp|2", "12/12/2026 10:00"),
              "a|b|c|d|12/12/2026 10:00|2");
    EXPECT_EQ(tag::withLastVisit("a|||||2", "now"), "a||||now|2");
    EXPECT_EQ(tag::withLastVisit("a|b|c|d|e|f|g", "now"), "a|b|c|d|now|f|g");
    EXPECT_EQ(tag::withLastVisit("a|b|c|d", "now"), "a|b|c|d");  // too few fields: unchanged
    EXPECT_EQ(tag::withLastVisit("", "now"), "");
    EXPECT_TRUE(tag::isStorableField("any text\r\nat all"));
    EXPECT_FALSE(tag::isStorableField("a|b"));
}
