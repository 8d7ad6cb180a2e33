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

}  // namespace tarvelo
