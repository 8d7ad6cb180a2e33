#pragma once

#include <string_view>

namespace tarvelo {

// Calls visit(line) for every line of text. LF, CR LF and CR each end a line,
// so files made on Linux, on Windows and on old Macs read alike. A last line
// without a line end counts; an empty text has no lines.
template <typename Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    std::size_t start = 0;
    const std::size_t n = text.size();
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        visit(text.substr(start, end - start));
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
}

}  // namespace tarvelo
