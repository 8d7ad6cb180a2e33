/*
 * Picks the browser's windows out of the window system's top-level list. ListarVentanasNavegador
 * keeps each window for which claseCoincide holds, and claseCoincide trims the window's class
 * through NombreDeClase and then tests the browser class as a prefix. Each kept window becomes a
 * row record with its thread id left at 0.
 */
#include "browser/VentanasNavegador.h"

#include "common/Text.h"

namespace tarvelo::browser {

std::string NombreDeClase(std::string_view className) {
    className = className.substr(0, className.find('\0'));
    return std::string(text::leftChars(className, 100));
}

bool claseCoincide(std::string_view className, std::string_view clase) {
    if (clase.empty())
        return false;
    return NombreDeClase(className).starts_with(clase);
}

std::vector<RegistroVentana> ListarVentanasNavegador(platform::WindowSystem& windows,
                                                     std::string_view clase) {
    std::vector<RegistroVentana> out;
    if (clase.empty())
        return out;
    for (const auto& w : windows.topLevelWindows()) {
        if (!claseCoincide(w.className, clase))
            continue;
        out.push_back({w.title, w.visible ? "V" : "I", w.id, w.pid, 0, w.heldHidden});
    }
    return out;
}

}  // namespace tarvelo::browser
