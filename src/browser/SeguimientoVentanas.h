#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/WindowSystem.h"

// The list of browser windows of the main window (lsvResultados) and the
// tracking state behind it: the order of the windows for cycling, and what is
// known of the hidden ones. The list is rebuilt from the window system by
// ActualizarResultados, every five seconds; the view shows the rows and gives
// the user's selection back.
namespace tarvelo::browser {

class ListaVentanasObserver;
class VentanaPpalHooks;

// One row of lsvResultados.
struct FilaVentana {
    std::string clave;  // "P" + the position in this listing, in hexadecimal
    std::string titulo;
    platform::WindowId ventana = 0;  // the hidden second column
    int icono = 0;                   // 7 visible, 8 invisible
    bool atenuada = false;           // ghosted: the window is invisible
    bool seleccionada = false;

    // The hidden second column as it reads: the window id in decimal.
    std::string columna2() const { return std::to_string(ventana); }
};

// An entry of dicEstado: either the mark "TVL" (Tarvelo hid the window) or
// the number of rebuilds in a row that found it invisible.
struct EstadoOculta {
    bool tvl = false;
    int cuenta = 0;

    bool operator==(const EstadoOculta&) const = default;
};

class SeguimientoVentanas {
  public:
    // An invisible window is acted on at the first rebuild that finds its
    // count above this.
    static constexpr int UMBRAL_OCULTAS = 2;
    static constexpr int ICONO_VISIBLE = 7;
    static constexpr int ICONO_OCULTA = 8;
    // Rebuilds between two checks for an unsaved task tree.
    static constexpr int REBUILDS_POR_GUARDADO = 20;

    SeguimientoVentanas(platform::WindowSystem& windows, VentanaPpalHooks& ppal);

    void setObserver(ListaVentanasObserver* observer) { observer_ = observer; }

    // One rebuild of the list from the windows of the browser's class, with
    // the option optHPag (a digit) for windows that stay hidden. Never throws;
    // a failure ends the rebuild quietly and the next one starts afresh.
    void ActualizarResultados(std::string_view claseNavegador, std::string_view optHPag);

    // --- the rows and their selection ----------------------------------------
    const std::vector<FilaVentana>& filas() const { return filas_; }
    // Row indexes from 0. Out-of-range indexes are ignored.
    void seleccionar(int fila, bool on);
    void seleccionarTodo();
    void deseleccionarTodo();
    // The row with the keyboard focus; -1 for none.
    void setFilaFoco(int fila);
    int filaFoco() const;
    std::vector<int> filasSeleccionadas() const;
    // The row showing that window; -1 when it is not listed.
    int filaDe(platform::WindowId ventana) const;

    // --- tracking state --------------------------------------------------------
    // dicVentanas: element i holds the window at position i + 1.
    const std::vector<platform::WindowId>& dicVentanas() const { return dicVentanas_; }
    std::int16_t intVentanaActual() const { return intVentanaActual_; }
    void setIntVentanaActual(int posicion);
    // Moves intVentanaActual back by one ("Cerrar"), never past the 16-bit range.
    void retrocederVentanaActual();
    const std::unordered_map<platform::WindowId, EstadoOculta>& dicEstado() const {
        return dicEstado_;
    }
    const EstadoOculta* estado(platform::WindowId ventana) const;
    // Sets the "TVL" mark, replacing a count.
    void marcarTvl(platform::WindowId ventana);
    // Sets the "TVL" mark only when the window has no entry yet.
    void marcarTvlSiNoHay(platform::WindowId ventana);
    void quitarEstado(platform::WindowId ventana);
    std::uint8_t bytContadorGuardado() const { return bytContadorGuardado_; }

    platform::WindowSystem& windowSystem() { return windows_; }
    VentanaPpalHooks& ppal() { return ppal_; }

  private:
    enum class Accion { Ninguna, MostrarMaximizar, Cerrar, Dejar };
    static Accion accionDe(std::string_view optHPag);
    // Step for one invisible window; true when the option acted on it.
    bool tratarInvisible(platform::WindowId ventana, Accion accion);
    void actualizar(std::string_view claseNavegador, std::string_view optHPag);
    void olvidarNoListadas();

    platform::WindowSystem& windows_;
    VentanaPpalHooks& ppal_;
    ListaVentanasObserver* observer_ = nullptr;

    std::vector<FilaVentana> filas_;
    platform::WindowId foco_ = 0;
    std::vector<platform::WindowId> dicVentanas_;
    std::int16_t intVentanaActual_ = 0;
    std::unordered_map<platform::WindowId, EstadoOculta> dicEstado_;
    std::uint8_t bytContadorGuardado_ = 0;
    bool actualizando_ = false;
};

}  // namespace tarvelo::browser
