#pragma once

#include <string>
#include <string_view>

// The data strings the importers write. A "|" would split a field in two, so
// it never reaches a field as it stands.
namespace tarvelo {

// address & "|||||2": a page that opens maximised. A "|" in the address is
// written "%7C", which opens the same page.
std::string importedPageTag(std::string_view address);

// The tag with its description field (the second) replaced. A "|" in the
// description becomes "¦".
std::string withDescription(std::string_view tag, std::string_view description);

// The tag with its keywords field (the third) replaced, "|" made "¦".
std::string withKeywords(std::string_view tag, std::string_view keywords);

// The keywords field of a bookmark with tags (comma-separated, as bookmark
// files and Firefox keep them) and a keyword shortcut: the tags in their
// order joined by ", ", then the shortcut unless it is one of them.
std::string keywordsOfBookmark(std::string_view tagsCsv, std::string_view shortcut);

// The keywords field as a comma-separated tag list, for a bookmark file:
// commas, semicolons and line breaks separate, blanks around a tag go.
std::string tagsOfKeywords(std::string_view keywords);

}  // namespace tarvelo
