#include "browser/VentanasDePaginas.h"

#include <system_error>

#include "browser/VentanasNavegador.h"
#include "common/SafeFile.h"
#include "common/Text.h"

namespace tarvelo::browser {

namespace {
// A line per page; far more pages than any tree holds still fit.
constexpr std::size_t kMaxArchivo = std::size_t{8} << 20;
}  // namespace

// One line per page: its key, the window id and the pid, separated by tabs.
VentanasDePaginas::VentanasDePaginas(std::filesystem::path archivo) : archivo_(std::move(archivo)) {
    if (archivo_.empty())
        return;
    const FileRead leido = readRegularFile(archivo_, kMaxArchivo);
    if (!leido)
        return;
    for (std::string_view linea : text::splitLines(*leido.bytes)) {
        const std::size_t a = linea.find('\t');
        const std::size_t b = a == std::string_view::npos ? a : linea.find('\t', a + 1);
        if (b == std::string_view::npos || a == 0)
            continue;
        try {
            Ventana v;
            v.id = static_cast<platform::WindowId>(
                std::stoul(std::string(linea.substr(a + 1, b - a - 1))));
            v.pid = static_cast<std::uint32_t>(std::stoul(std::string(linea.substr(b + 1))));
            ventanas_[std::string(linea.substr(0, a))] = v;
        } catch (const std::exception&) {
        }
    }
}

void VentanasDePaginas::anotar(const std::string& clave, const platform::WindowInfo& ventana) {
    if (clave.empty() || ventana.id == 0)
        return;
    ventanas_[clave] = {ventana.id, ventana.pid};
    guardar();
}

platform::WindowId VentanasDePaginas::ventanaDe(const std::string& clave,
                                                const std::vector<platform::WindowInfo>& listadas,
                                                std::string_view clase) {
    const auto it = ventanas_.find(clave);
    if (it == ventanas_.end())
        return 0;
    for (const platform::WindowInfo& w : listadas) {
        if (w.id != it->second.id)
            continue;
        // An id the server gave to another program's window names no page.
        if (claseCoincide(w.className, clase) &&
            (w.pid == 0 || it->second.pid == 0 || w.pid == it->second.pid))
            return w.id;
        break;
    }
    ventanas_.erase(it);
    guardar();
    return 0;
}

void VentanasDePaginas::guardar() const {
    if (archivo_.empty())
        return;
    std::string contenido;
    for (const auto& [clave, v] : ventanas_)
        contenido += clave + '\t' + std::to_string(v.id) + '\t' + std::to_string(v.pid) + '\n';
    std::error_code ec;
    std::filesystem::create_directories(archivo_.parent_path(), ec);
    std::filesystem::permissions(archivo_.parent_path(), std::filesystem::perms::owner_all, ec);
    // Lost only for a later run: the pages are then opened again, as before.
    (void)saveFileAtomically(archivo_, contenido);
}

}  // namespace tarvelo::browser
