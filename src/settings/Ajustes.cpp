/*
 * Reads, queries, edits and writes an INI-style settings file, keeping every line so that a
 * rewrite keeps comments and order. `leer` reads the file up to a size cap, and `analizar` marks
 * each line as a section header, a key line or other, recording the section it falls in. `valor`
 * looks keys up with case folded for ASCII and range-checks the numbers, falling back to defaults.
 * `escribir` and `poner` change a key in place or insert it. `guardar` writes the lines
 * atomically, but not when the read had failed.
 */
#include "settings/Ajustes.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <optional>
#include <system_error>

#include "common/Text.h"

namespace fs = std::filesystem;

namespace tarvelo::settings {

namespace {

// Far more than any settings file holds.
constexpr std::size_t kMaxAjustesSize = std::size_t{1} << 20;

// Only A to Z are folded; other bytes must match exactly.
bool igualesAscii(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return low(x) == low(y);
           });
}

std::optional<int> numero(std::string_view s) {
    int v = 0;
    const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be a number: "12x" fails, and so does " 12", so callers trim first.
    if (s.empty() || ec != std::errc() || p != s.data() + s.size())
        return std::nullopt;
    return v;
}

std::optional<std::vector<int>> numeros(std::string_view s, const AjusteEnteros& a) {
    std::vector<int> out;
    // A blank value is an empty list, not an error.
    if (text::trimBlanks(s).empty())
        return out;
    while (true) {
        const std::size_t coma = s.find(',');
        const auto v = numero(text::trimBlanks(s.substr(0, coma)));
        // One bad or out-of-range item, or more items than `maximoValores`, rejects the whole
        // list. With a limit of 2, "1, 2,3" fails on the 3.
        if (!v || *v < a.minimo || *v > a.maximo || out.size() == a.maximoValores)
            return std::nullopt;
        out.push_back(*v);
        if (coma == std::string_view::npos)
            return out;
        s.remove_prefix(coma + 1);
    }
}

}  // namespace

fs::path archivoAjustes() {
    // A relative path in the variable is to be ignored, as the XDG rules say.
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    fs::path base;
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        base = xdg;
    else if (const char* home = std::getenv("HOME"))
        base = fs::path(home) / ".config";
    // With neither variable set, the base is empty and the path comes out relative, as "tarvelo/"
    // and the file name.
    return base / "tarvelo" / kAjustesFile;
}

Ajustes Ajustes::leer(const fs::path& archivo) {
    const FileRead leido = readRegularFile(archivo, kMaxAjustesSize);
    if (!leido) {
        Ajustes a;
        a.archivo_ = archivo;
        // The error is kept so that `guardar` will not overwrite a file that could not be read.
        a.error_ = leido.error;
        return a;
    }
    return analizar(*leido.bytes, archivo);
}

Ajustes Ajustes::analizar(std::string_view bytes, const fs::path& archivo) {
    Ajustes a;
    a.archivo_ = archivo;
    const std::string decodificado = text::decodeFileText(bytes);
    std::string_view texto = decodificado;
    // Byte-order marks and carriage returns are no part of a line: the file
    // is written without them, and must read the same then.
    while (texto.starts_with("\xEF\xBB\xBF"))
        texto.remove_prefix(3);
    std::string seccion;
    for (std::string_view linea : text::splitLines(texto)) {
        // Line ends are stripped here so that each stored line matches what `texto` writes back.
        while (linea.ends_with('\r'))
            linea.remove_suffix(1);
        Linea l;
        l.texto = std::string(linea);
        const std::string_view t = text::trimBlanks(linea);
        if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
            l.tipo = Linea::Tipo::Seccion;
            seccion = std::string(text::trimBlanks(t.substr(1, t.size() - 2)));
        } else if (const std::size_t igual = t.find('=');
                   igual != std::string_view::npos && igual > 0 && t[0] != ';' && t[0] != '#') {
            l.tipo = Linea::Tipo::Clave;
            l.clave = std::string(text::trimBlanks(t.substr(0, igual)));
            l.valor = std::string(text::trimBlanks(t.substr(igual + 1)));
        }
        // Every line records the section it falls in; lines before any header get an empty
        // section.
        l.seccion = seccion;
        a.lineas_.push_back(std::move(l));
    }
    return a;
}

const Ajustes::Linea* Ajustes::buscar(std::string_view seccion, std::string_view clave) const {
    // The first matching key wins when a key is repeated.
    for (const Linea& l : lineas_)
        if (l.tipo == Linea::Tipo::Clave && igualesAscii(l.seccion, seccion) &&
            igualesAscii(l.clave, clave))
            return &l;
    return nullptr;
}

int Ajustes::valor(const AjusteEntero& a) const {
    const Linea* l = buscar(a.seccion, a.clave);
    if (!l)
        return a.porDefecto;
    const auto v = numero(l->valor);
    // A value that is not a number, or lies out of range, gives the default. With 0 to 10 and a
    // default of 4, "15" gives 4.
    return v && *v >= a.minimo && *v <= a.maximo ? *v : a.porDefecto;
}

std::vector<int> Ajustes::valor(const AjusteEnteros& a) const {
    const Linea* l = buscar(a.seccion, a.clave);
    if (!l)
        return {};
    return numeros(l->valor, a).value_or(std::vector<int>{});
}

void Ajustes::escribir(std::string_view seccion, std::string_view clave, std::string valor) {
    for (Linea& l : lineas_)
        if (l.tipo == Linea::Tipo::Clave && igualesAscii(l.seccion, seccion) &&
            igualesAscii(l.clave, clave)) {
            // The line is rebuilt from the stored key, so spaces around "=" are dropped, but the
            // key keeps its spelling from the file.
            l.texto = l.clave + "=" + valor;
            l.valor = std::move(valor);
            return;
        }
    Linea nueva{Linea::Tipo::Clave, std::string(clave) + "=" + valor, std::string(seccion),
                std::string(clave), valor};
    // After the last line of its section that is not blank.
    std::optional<std::size_t> tras;
    for (std::size_t i = 0; i < lineas_.size(); ++i) {
        const Linea& l = lineas_[i];
        const bool propia = igualesAscii(l.seccion, seccion);
        // The section header counts as a line of its section, so a key goes right after a header
        // that has no keys.
        if (propia && (l.tipo == Linea::Tipo::Seccion || !text::trimBlanks(l.texto).empty()))
            tras = i;
    }
    if (tras) {
        // Takes the section's spelling from the file rather than the caller's, which may differ in
        // case.
        nueva.seccion = lineas_[*tras].seccion;
        lineas_.insert(lineas_.begin() + static_cast<long>(*tras) + 1, std::move(nueva));
        return;
    }
    // A blank line separates the new section from the text above it, unless the file is empty or
    // already ends blank.
    if (!lineas_.empty() && !text::trimBlanks(lineas_.back().texto).empty())
        lineas_.push_back(Linea{Linea::Tipo::Otra, "", lineas_.back().seccion, "", ""});
    lineas_.push_back(Linea{Linea::Tipo::Seccion, "[" + std::string(seccion) + "]",
                            std::string(seccion), "", ""});
    lineas_.push_back(std::move(nueva));
}

void Ajustes::poner(const AjusteEntero& a, int v) {
    // Clamped before writing: with 1 to 5, a 9 is written as "5".
    escribir(a.seccion, a.clave, std::to_string(std::clamp(v, a.minimo, a.maximo)));
}

void Ajustes::poner(const AjusteEnteros& a, const std::vector<int>& valores) {
    std::string texto;
    // Values beyond `maximoValores` are dropped, and each one is clamped.
    for (std::size_t i = 0; i < valores.size() && i < a.maximoValores; ++i) {
        if (i > 0)
            texto += ',';
        texto += std::to_string(std::clamp(valores[i], a.minimo, a.maximo));
    }
    escribir(a.seccion, a.clave, std::move(texto));
}

SaveResult Ajustes::guardar() const {
    if (!error_.empty())
        return {false, error_ + "; the settings were not written over it."};
    std::error_code ec;
    fs::create_directories(archivo_.parent_path(), ec);
    if (ec)
        return {false,
                "Cannot make the folder " + archivo_.parent_path().string() + ": " + ec.message()};
    return saveFileAtomically(archivo_, texto());
}

std::string Ajustes::texto() const {
    std::string out;
    for (const Linea& l : lineas_)
        out += l.texto + "\n";
    return out;
}

std::string Ajustes::problema(const AjusteEntero& a) const {
    const Linea* l = buscar(a.seccion, a.clave);
    // There is nothing to report when the key is absent, when its value was used, or when its text
    // is the default number itself. With a default of 3, "abc" is reported and "3" is not.
    if (!l || valor(a) != a.porDefecto || numero(l->valor) == a.porDefecto)
        return {};
    return archivo_.string() + ": [" + l->seccion + "] " + l->clave + "=" + l->valor +
           " is no number from " + std::to_string(a.minimo) + " to " + std::to_string(a.maximo) +
           "; " + std::to_string(a.porDefecto) + " is used";
}

}  // namespace tarvelo::settings
