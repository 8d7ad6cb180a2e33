#pragma once

#include <string>
#include <string_view>

namespace tarvelo {

// Decodes the character references that bookmark files use: &amp; &lt; &gt;
// &quot; &apos; &#39; and the numeric forms &#NNN; and &#xHH;, each with its
// semicolon. Anything else, a lone "&" included, stays as it stands; so does
// a numeric reference to no character (zero, a surrogate, past U+10FFFF).
std::string decodeCharacterReferences(std::string_view text);

}  // namespace tarvelo
