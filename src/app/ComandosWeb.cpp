/*
 * Builds the Help menu's web addresses; every one but the site base's own extends the product
 * page.
 */
#include "app/ComandosWeb.h"

#include "common/Text.h"

namespace tarvelo {

std::string paginaProducto(std::string_view webBase, std::string_view idioma) {
    // With base "B/" and idioma "English" this gives "B/Tvl/Eng/default.asp".
    return std::string(webBase) + "Tvl/" + std::string(text::leftChars(idioma, 3)) + "/default.asp";
}

std::optional<std::string> direccionComandoWeb(std::string_view key, std::string_view webBase,
                                               std::string_view idioma, std::string_view version) {
    // Checked first, so without a web site even KRBWeb yields nothing.
    if (webBase.empty())
        return std::nullopt;
    const std::string p = paginaProducto(webBase, idioma);
    if (key == "KRBWeb")
        return std::string(webBase);
    if (key == "TVLWeb")
        return p;
    if (key == "TVLWebFAQ")
        return p + "?pag=faq.htm";
    if (key == "Actualizaciones")
        return p + "?pag=upgrade.asp&Ver=" + std::string(version);
    if (key == "NvosProductos")
        return p + "?pag=nprod.asp";
    return std::nullopt;
}

}  // namespace tarvelo
