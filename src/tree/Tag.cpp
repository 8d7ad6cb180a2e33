/*
 * Splits, joins and edits the bar-separated data string of an entry, with no escaping.
 */
#include "tree/Tag.h"

namespace tarvelo::tag {

std::vector<std::string> split(std::string_view tag) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = tag.find('|', start);
        // Each bar closes a field, so n bars give n+1 fields: "a||b" gives a, an empty field and
        // b, and an empty tag gives one empty field.
        fields.emplace_back(tag.substr(start, bar == std::string_view::npos ? bar : bar - start));
        if (bar == std::string_view::npos)
            break;
        start = bar + 1;
    }
    return fields;
}

std::string join(const std::vector<std::string>& fields) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += '|';
        out += fields[i];
    }
    return out;
}

std::string_view address(std::string_view tag) {
    return tag.substr(0, tag.find('|'));
}

int windowState(std::string_view tag) {
    if (tag.empty())
        return 0;
    const char c = tag.back();
    // Only the last character counts, so "...|12" gives 2 and "...|" gives 0.
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

std::string withLastVisit(std::string_view tag, std::string_view stamp) {
    std::size_t fourth = std::string_view::npos;
    std::size_t pos = 0;
    // After the loop, pos is just past the fourth bar, where the last-visit field starts.
    for (int n = 0; n < 4; ++n) {
        fourth = tag.find('|', pos);
        if (fourth == std::string_view::npos)
            return std::string(tag);
        pos = fourth + 1;
    }
    const std::size_t fifth = tag.find('|', pos);
    if (fifth == std::string_view::npos)
        return std::string(tag);
    std::string out;
    out.reserve(tag.size() + stamp.size());
    // For "a|b|c|d|old|1" and stamp "new", this gives "a|b|c|d|new|1".
    out.append(tag.substr(0, pos)).append(stamp).append(tag.substr(fifth));
    return out;
}

bool isStorableField(std::string_view field) {
    return field.find('|') == std::string_view::npos;
}

}  // namespace tarvelo::tag
