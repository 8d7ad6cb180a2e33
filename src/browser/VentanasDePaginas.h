#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowSystem.h"

// The browser window each page opened in, as far as Tarvelo knows it: the
// window that the follow-up of the page's launch found. Kept in a file for
// the desktop session, so that the next run of the session knows it too.
namespace tarvelo::browser {

class VentanasDePaginas {
  public:
    // archivo: the session's file, read now; empty keeps nothing on disk.
    explicit VentanasDePaginas(std::filesystem::path archivo = {});

    // The page (by its key) opened in that window.
    void anotar(const std::string& clave, const platform::WindowInfo& ventana);

    // The window the page opened in, while it still is that window: listed,
    // of the browser's class and of the same process. 0 when not; the page
    // is then forgotten.
    platform::WindowId ventanaDe(const std::string& clave,
                                 const std::vector<platform::WindowInfo>& listadas,
                                 std::string_view clase);

  private:
    struct Ventana {
        platform::WindowId id = 0;
        std::uint32_t pid = 0;
    };
    void guardar() const;

    std::filesystem::path archivo_;
    std::map<std::string, Ventana> ventanas_;
};

}  // namespace tarvelo::browser
