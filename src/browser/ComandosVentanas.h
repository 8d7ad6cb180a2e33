#pragma once

#include <set>
#include <string_view>
#include <vector>

#include "platform/WindowSystem.h"

// The commands on the browser windows that the main window lists: the list's
// toolbar, menu, keys and double-click, the mini toolbar of the title strip,
// cycling through the windows, and hiding everything (JyC) until the reveal
// hot key (MostrarTodo). Every command is a request to the window system; the
// next rebuild of the list shows its effect.
namespace tarvelo::browser {

class SeguimientoVentanas;

class ComandosVentanas {
  public:
    explicit ComandosVentanas(SeguimientoVentanas& seguimiento);

    // One of "Minimizar", "Maximizar", "Restaurar", "Ocultar", "Mostrar",
    // "Cerrar" on every selected row, from the last row up; any other key
    // does nothing.
    void ComandoVentanas(std::string_view clave);
    // Double-click and the menu's "to the front": the selected window (the
    // focused one when several are selected), restored first if minimised.
    void TraerAlFrente();
    // Brings to the top the window of the row after the one showing that
    // window (the first row after the last).
    void TraerSiguiente(platform::WindowId ventana);
    // A click on icon 2..9 of the mini toolbar; 0 and 1 do nothing here.
    void ClicMiniTB(int indice, std::string_view claseNavegador, std::string_view optExeJyC);
    // Previous and next listed window, skipping invisible ones.
    void VentanaAnterior();
    void VentanaSiguiente();
    // Hides every listed browser window, the application and, when
    // optExeJyC is "1", the windows of the running start-up programs; on a
    // desktop that cannot hide, or gives no reveal key, nothing.
    void JyC(std::string_view optExeJyC);
    // Shows again what JyC hid, unless the main window is visible. Browser
    // windows that were hidden before JyC stay hidden.
    void MostrarTodo();

    // dicOcultosPrevios: the listed windows that were already hidden when JyC ran.
    const std::set<platform::WindowId>& dicOcultosPrevios() const { return dicOcultosPrevios_; }
    // dicExeOcultos: the start-up programs' windows JyC hid, in hiding order.
    const std::vector<platform::WindowId>& dicExeOcultos() const { return dicExeOcultos_; }

  private:
    void ciclar(int paso);
    platform::WindowId ventanaEn(int posicion) const;

    SeguimientoVentanas& seg_;
    std::set<platform::WindowId> dicOcultosPrevios_;
    std::vector<platform::WindowId> dicExeOcultos_;
};

}  // namespace tarvelo::browser
