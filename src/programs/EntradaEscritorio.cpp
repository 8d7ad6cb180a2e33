/*
 * Reads a freedesktop.org desktop entry into EntradaEscritorio. leerEntradaEscritorio reads the
 * file within a size limit and takes Name, Icon, Type and Exec from the [Desktop Entry] group,
 * with string escapes undone by desescapar. It then hands Exec to dividirExec, which splits it by
 * the quoting rules into the argument vector. Every failure returns nothing and, through fallo,
 * leaves its reason in the caller's error string when one is given.
 */
#include "programs/EntradaEscritorio.h"

#include <cctype>
#include <cstring>
#include <system_error>

#include "common/SafeFile.h"
#include "common/Text.h"

namespace fs = std::filesystem;

namespace tarvelo::programs {
namespace {

// Far beyond any real desktop entry; a larger file is no entry.
constexpr std::size_t kMaxBytes = 1 << 20;

// A null error pointer simply drops the reason.
void fallo(std::string* error, std::string texto) {
    if (error)
        *error = std::move(texto);
}

// The end also loses a carriage return, so a value never keeps one at its end.
std::string_view recortar(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// The escapes of a string value: \s \n \t \r \\. Any other backslash stays
// for the Exec quoting rules.
std::string desescapar(std::string_view v) {
    std::string out;
    for (std::size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and is copied as it is.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        switch (v[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // For example `\"` or `\$` reach dividirExec unchanged, where the quoting rules read
            // them.
            default:
                out += '\\';
                out += v[i + 1];
                break;
        }
        ++i;
    }
    return out;
}

}  // namespace

bool esEntradaEscritorio(const fs::path& ruta) {
    return ruta.extension() == ".desktop";
}

std::optional<std::vector<std::string>> dividirExec(std::string_view exec, std::string* error) {
    std::vector<std::string> args;
    std::string actual;
    bool enArgumento = false, entreComillas = false, conCodigo = false;
    // enArgumento is what tells an empty quoted argument from none, so `""` is kept as an empty
    // string.
    auto cerrar = [&] {
        // An argument that was only field codes goes with them.
        if (!(conCodigo && actual.empty()))
            args.push_back(actual);
        actual.clear();
        enArgumento = conCodigo = false;
    };
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Field codes are taken before the quote test, so they are removed, and %% folded, inside
        // quotes too. For `foo --file=%f %U` the result is ["foo", "--file="]: %f leaves text
        // behind and stays, %U leaves nothing and its argument goes.
        if (c == '%') {
            enArgumento = true;
            if (i + 1 < exec.size() && exec[i + 1] == '%') {
                actual += '%';
            } else if (i + 1 < exec.size() &&
                       std::isalpha(static_cast<unsigned char>(exec[i + 1]))) {
                conCodigo = true;
            } else {
                // A lone "%" is no field code; it stays as written.
                actual += '%';
                continue;
            }
            ++i;
            continue;
        }
        if (entreComillas) {
            // strchr also matches the string's terminating null, so the extra test keeps a NUL
            // after the backslash from counting as escapable.
            if (c == '\\' && i + 1 < exec.size() && std::strchr("\"`$\\", exec[i + 1]) &&
                exec[i + 1] != '\0') {
                actual += exec[++i];
            } else if (c == '"') {
                entreComillas = false;
            } else {
                actual += c;
            }
            continue;
        }
        // Outside quotes, blanks only end an argument, so a run of them gives no empty arguments.
        if (c == ' ' || c == '\t' || c == '\n') {
            if (enArgumento)
                cerrar();
            continue;
        }
        enArgumento = true;
        if (c == '"')
            entreComillas = true;
        else
            actual += c;
    }
    if (entreComillas) {
        fallo(error, "the Exec line has a quote that is not closed");
        return std::nullopt;
    }
    if (enArgumento)
        cerrar();
    // Exec=%U gives no arguments at all, and Exec="" an empty first one; neither names a program.
    if (args.empty() || args.front().empty()) {
        fallo(error, "the Exec line names no program");
        return std::nullopt;
    }
    return args;
}

std::optional<EntradaEscritorio> leerEntradaEscritorio(const fs::path& ruta, std::string* error) {
    const FileRead leido = readRegularFile(ruta, kMaxBytes);
    if (!leido) {
        fallo(error, leido.missing ? "the file does not exist" : leido.error);
        return std::nullopt;
    }
    const std::string texto = text::decodeFileText(*leido.bytes);
    EntradaEscritorio e;
    std::optional<std::string> tipo;
    bool enGrupo = false, exec = false;
    for (std::string_view linea : text::splitLines(texto)) {
        linea = recortar(linea);
        if (linea.empty() || linea.front() == '#')
            continue;
        if (linea.front() == '[') {
            // Any other group header switches reading off until [Desktop Entry] comes again.
            enGrupo = linea == "[Desktop Entry]";
            continue;
        }
        if (!enGrupo)
            continue;
        const auto igual = linea.find('=');
        if (igual == std::string_view::npos)
            continue;
        const std::string_view clave = recortar(linea.substr(0, igual));
        // Only the first '=' splits, so a value may hold more; a later line with the same key
        // overwrites the earlier value.
        const std::string valor = desescapar(recortar(linea.substr(igual + 1)));
        // Localised keys (Name[es]) are left to the plain ones.
        if (clave == "Name")
            e.nombre = valor;
        else if (clave == "Icon")
            e.icono = valor;
        else if (clave == "Type")
            tipo = valor;
        else if (clave == "Exec") {
            e.exec = valor;
            exec = true;
        }
    }
    // A missing Type is accepted; only a Type naming something else rejects the entry.
    if (tipo && *tipo != "Application") {
        fallo(error, "the desktop entry is no application");
        return std::nullopt;
    }
    if (!exec) {
        fallo(error, "the desktop entry has no Exec line");
        return std::nullopt;
    }
    auto argv = dividirExec(e.exec, error);
    if (!argv)
        return std::nullopt;
    e.argv = std::move(*argv);
    return e;
}

}  // namespace tarvelo::programs
