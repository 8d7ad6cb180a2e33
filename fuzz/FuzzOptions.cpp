// Cfg.mwl, Tvl.ini and Tarvelo.conf: any text is read without fault; the
// options, the layout and the settings it gives are written and read back
// the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzCheck.h"
#include "common/Text.h"
#include "settings/Ajustes.h"
#include "settings/Layout.h"
#include "settings/Opciones.h"

using namespace tarvelo;
using namespace tarvelo::settings;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text =
        text::decodeFileText(std::string_view(reinterpret_cast<const char*>(data), size));

    const CfgReadResult cfg = parseCfg(text);
    const auto indexes = selectedIndexes(cfg.opciones);
    for (std::size_t i = 0; i < indexes.size(); ++i)
        FUZZ_CHECK(indexes[i] >= 0 && indexes[i] < kOptionGroups[i].buttons);

    const IniReadResult ini = parseIni(text, Layout{});
    // What is written is read back the same, when the language name is one
    // line (the file holds it on its first line).
    if (ini.layout.idiomaActual.find_first_of("\r\n") == std::string::npos &&
        !ini.layout.idiomaActual.empty()) {
        const IniReadResult again = parseIni(formatIni(ini.layout), Layout{});
        FUZZ_CHECK(again.problems.empty());
        FUZZ_CHECK(again.layout.idiomaActual == ini.layout.idiomaActual);
        for (std::size_t k = 0; k < ini.layout.posVentanas.size(); ++k) {
            FUZZ_CHECK(again.layout.posVentanas[k].top == ini.layout.posVentanas[k].top);
            FUZZ_CHECK(again.layout.posVentanas[k].left == ini.layout.posVentanas[k].left);
        }
    }
    positionValue(text);

    // A setting read is within its bounds; one set is read back as set,
    // whatever else the file holds.
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    constexpr AjusteEnteros kLista{"Window", "Columns", 10, 2000, 7};
    Ajustes ajustes = Ajustes::analizar(bytes, {});
    const int copias = ajustes.valor(kCopiasConservadas);
    FUZZ_CHECK(copias >= kCopiasConservadas.minimo && copias <= kCopiasConservadas.maximo);
    const std::vector<int> lista = ajustes.valor(kLista);
    FUZZ_CHECK(lista.size() <= kLista.maximoValores);
    for (int v : lista)
        FUZZ_CHECK(v >= kLista.minimo && v <= kLista.maximo);
    const int nuevo = static_cast<int>(size % 1001);
    ajustes.poner(kCopiasConservadas, nuevo);
    ajustes.poner(kLista, {static_cast<int>(size % 500) + 10, 2000});
    const Ajustes leidos = Ajustes::analizar(ajustes.texto(), {});
    FUZZ_CHECK(leidos.valor(kCopiasConservadas) == nuevo);
    FUZZ_CHECK(leidos.valor(kLista) == (std::vector<int>{static_cast<int>(size % 500) + 10, 2000}));
    return 0;
}
