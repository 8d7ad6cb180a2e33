#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowSystem.h"

namespace tarvelo::browser {

// One browser window as the window list shows it.
struct RegistroVentana {
    std::string titulo;
    std::string visibilidad;  // "V" visible, "I" invisible
    platform::WindowId ventana = 0;
    std::uint32_t pid = 0;
    std::uint32_t hilo = 0;  // no thread ids on X11
    bool retenida = false;   // hidden by an earlier run of Tarvelo, and still hidden
};

// A window's class as it is compared: cut at the first NUL and at 100
// characters.
std::string NombreDeClase(std::string_view className);

// A window belongs to the browser when its class begins with the browser's
// class (case matters). An empty class matches nothing.
bool claseCoincide(std::string_view className, std::string_view clase);

// The browser windows in listing order (from the top of the stacking order,
// then the hidden ones); none when the class is empty.
std::vector<RegistroVentana> ListarVentanasNavegador(platform::WindowSystem& windows,
                                                     std::string_view clase);

}  // namespace tarvelo::browser
