#pragma once

#include <optional>
#include <string>
#include <string_view>

// The addresses of the web commands of the Help menu, built at the moment of
// the command from the maker's site, the current language and the version.
namespace tarvelo {

// The project's web site, a build setting; every address of the web
// commands begins with it. Empty when there is none.
inline constexpr std::string_view kWebBase = TARVELO_WEB_ADDRESS;

// The product page: base + "Tvl/" + the language's first three characters +
// "/default.asp".
std::string paginaProducto(std::string_view webBase, std::string_view idioma);

// The address opened by a web command key ("KRBWeb", "TVLWeb", "TVLWebFAQ",
// "Actualizaciones", "NvosProductos"); nothing for any other key, and nothing
// at all without a web site. version is
// major.minor.revision ("1.0.0").
std::optional<std::string> direccionComandoWeb(std::string_view key, std::string_view webBase,
                                               std::string_view idioma, std::string_view version);

}  // namespace tarvelo
