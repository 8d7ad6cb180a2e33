#include "import/ImportTag.h"

namespace tarvelo {
namespace {

std::string replaceBars(std::string_view text, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '|')
            out += with;
        else
            out += c;
    }
    return out;
}

}  // namespace

std::string importedPageTag(std::string_view address) {
    return replaceBars(address, "%7C") + "|||||2";
}

std::string withDescription(std::string_view tag, std::string_view description) {
    const std::size_t first = tag.find('|');
    if (first == std::string_view::npos)
        return std::string(tag);
    const std::size_t second = tag.find('|', first + 1);
    std::string out(tag.substr(0, first + 1));
    out += replaceBars(description, "\u00A6");
    if (second != std::string_view::npos)
        out += tag.substr(second);
    return out;
}

}  // namespace tarvelo
