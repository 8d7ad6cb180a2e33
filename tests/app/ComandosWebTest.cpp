// The addresses of the web commands.

#include <gtest/gtest.h>

#include "app/ComandosWeb.h"

namespace tarvelo {
namespace {

// Each key's address is the base followed by a path built from the first three characters of the
// language, so "English" gives "Tvl/Eng/". KRBWeb gets the base alone, and Actualizaciones also
// gets the version after "&Ver=".
TEST(ComandosWeb, AddressOfEachKey) {
    const std::string b = "https://www.tarvelo.example/";
    struct Caso {
        const char* key;
        const char* idioma;
        std::string esperada;
    };
    const Caso casos[] = {
        {"KRBWeb", "Español", b},
        {"TVLWeb", "Español", b + "Tvl/Esp/default.asp"},
        {"TVLWebFAQ", "Español", b + "Tvl/Esp/default.asp?pag=faq.htm"},
        {"TVLWebFAQ", "English", b + "Tvl/Eng/default.asp?pag=faq.htm"},
        {"Actualizaciones", "English", b + "Tvl/Eng/default.asp?pag=upgrade.asp&Ver=1.0.0"},
        {"NvosProductos", "Español", b + "Tvl/Esp/default.asp?pag=nprod.asp"},
        // The language part is three characters, not three bytes.
        {"TVLWeb", "Ñandú", b + "Tvl/Ñan/default.asp"},
    };
    // Key and language go into any failure message, so a failing row can be told from the others.
    for (const Caso& c : casos)
        EXPECT_EQ(direccionComandoWeb(c.key, b, c.idioma, "1.0.0"), c.esperada)
            << c.key << " " << c.idioma;
}

TEST(ComandosWeb, OtherKeysOrNoWebSiteOpenNothing) {
    // Keys must match exactly: a different case ("tvlweb") or a trailing space ("KRBWeb ") gives
    // no address.
    for (const char* key : {"", "tvlweb", "Ayuda", "NvaPagina", "KRBWeb "})
        EXPECT_FALSE(direccionComandoWeb(key, "https://www.tarvelo.example/", "Español", "1.0.0"))
            << key;
    // With an empty base, even the known keys give no address.
    for (const char* key : {"KRBWeb", "TVLWeb", "TVLWebFAQ", "Actualizaciones", "NvosProductos"})
        EXPECT_FALSE(direccionComandoWeb(key, "", "Español", "1.0.0")) << key;
}

}  // namespace
}  // namespace tarvelo
