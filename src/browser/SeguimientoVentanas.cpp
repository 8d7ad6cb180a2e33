/*
 * Rebuilds the browser-window list on each timer rebuild and keeps the tracking state in step with
 * it. ActualizarResultados blocks re-entry and swallows failures. actualizar reads the windows,
 * carries each selection over by window id and counts the rebuilds that find a window invisible.
 * Once that count passes the threshold, it applies the hidden-window option. It then drops state
 * for windows that are no longer listed. The observer is told before and after the rows are
 * replaced. The main-window hooks show the notice and check the task tree once every
 * REBUILDS_POR_GUARDADO completed rebuilds.
 */
#include "browser/SeguimientoVentanas.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "browser/ListaVentanasObserver.h"
#include "browser/VentanaPpalHooks.h"
#include "browser/VentanasNavegador.h"
#include "tree/TaskTree.h"

namespace tarvelo::browser {

using platform::WindowId;

SeguimientoVentanas::SeguimientoVentanas(platform::WindowSystem& windows, VentanaPpalHooks& ppal)
    : windows_(windows), ppal_(ppal) {}

// "0" and "3" show and maximise the window, "1" and "4" close it, and "2" leaves it and marks it
// TVL. Any other value, empty included, does nothing.
SeguimientoVentanas::Accion SeguimientoVentanas::accionDe(std::string_view optHPag) {
    if (optHPag == "0" || optHPag == "3")
        return Accion::MostrarMaximizar;
    if (optHPag == "1" || optHPag == "4")
        return Accion::Cerrar;
    if (optHPag == "2")
        return Accion::Dejar;
    return Accion::Ninguna;
}

void SeguimientoVentanas::ActualizarResultados(std::string_view claseNavegador,
                                               std::string_view optHPag) {
    // The message of a rebuild runs its own event loop, where the timer may
    // tick again: that tick leaves the list alone.
    if (actualizando_)
        return;
    actualizando_ = true;
    try {
        actualizar(claseNavegador, optHPag);
    } catch (...) {
        // The next tick starts a new rebuild.
    }
    // The flag is cleared after the catch, so a rebuild that throws does not block later ticks.
    actualizando_ = false;
}

void SeguimientoVentanas::actualizar(std::string_view claseNavegador, std::string_view optHPag) {
    // The selection is kept by window id rather than by row, because the rows are rebuilt and may
    // shift; a window that moves to another row stays selected.
    std::unordered_set<WindowId> seleccionadas;
    for (const auto& f : filas_)
        if (f.seleccionada)
            seleccionadas.insert(f.ventana);
    // conPosicion mirrors dicVentanas_, so a window gets a position only the first time it is
    // listed, appended at the end.
    std::unordered_set<WindowId> conPosicion(dicVentanas_.begin(), dicVentanas_.end());

    const std::vector<RegistroVentana> registros =
        ListarVentanasNavegador(windows_, claseNavegador);

    const Accion accion = accionDe(optHPag);
    int actuadas = 0;
    // filasAntesDeReemplazar is always paired with filasReemplazadas, including when building the
    // rows throws; the catch below reports and rethrows.
    if (observer_)
        observer_->filasAntesDeReemplazar();
    try {
        filas_.clear();
        filas_.reserve(registros.size());
        for (std::size_t j = 0; j < registros.size(); ++j) {
            const RegistroVentana& r = registros[j];
            FilaVentana fila;
            // The key depends only on the row's place in this listing, so the same window can get
            // a different key at the next rebuild.
            fila.clave = hexKey('P', static_cast<int>(j));
            fila.titulo = r.titulo;
            fila.ventana = r.ventana;
            if (r.visibilidad == "V") {
                fila.icono = ICONO_VISIBLE;
                // A window seen visible loses its count and any TVL mark, so if it is hidden later
                // the count starts again at 1.
                dicEstado_.erase(r.ventana);
            } else {
                // Hidden by Tarvelo in an earlier run: as if hidden now.
                if (r.retenida && !dicEstado_.count(r.ventana))
                    marcarTvl(r.ventana);
                if (tratarInvisible(r.ventana, accion))
                    ++actuadas;
                fila.icono = ICONO_OCULTA;
                fila.atenuada = true;
            }
            fila.seleccionada = seleccionadas.count(r.ventana) != 0;
            filas_.push_back(std::move(fila));
            if (conPosicion.insert(r.ventana).second)
                dicVentanas_.push_back(r.ventana);
        }
    } catch (...) {
        if (observer_)
            observer_->filasReemplazadas();
        throw;
    }
    if (observer_)
        observer_->filasReemplazadas();

    // Pruning runs after the new rows are in, so "listed" means listed by this rebuild.
    olvidarNoListadas();

    // Only options "0", "1" and "2" show the notice; "3" and "4" act without a message.
    if (actuadas > 0 && (optHPag == "0" || optHPag == "1" || optHPag == "2")) {
        // The message belongs to the main window; while that is hidden its
        // own pop-ups come out just for the message.
        if (!ppal_.visible()) {
            ppal_.traerAlFrente();
            ppal_.mostrarPopupsPropios(true);
        }
        ppal_.avisarOcultas(actuadas);
        if (!ppal_.visible())
            ppal_.mostrarPopupsPropios(false);
    }

    // The 8-bit counter goes back to 0 on reaching 20, so it never wraps.
    if (++bytContadorGuardado_ >= REBUILDS_POR_GUARDADO) {
        bytContadorGuardado_ = 0;
        ppal_.guardarArbolSiSucio();
    }

    if (observer_) {
        // The view scrolls to the focused row when that row is selected, otherwise to the first
        // selected row, and nowhere when nothing is selected.
        const int foco = filaFoco();
        const auto sel = filasSeleccionadas();
        if (foco >= 0 && filas_[static_cast<std::size_t>(foco)].seleccionada)
            observer_->mostrarFila(foco);
        else if (!sel.empty())
            observer_->mostrarFila(sel.front());
    }
}

// Worked count for a window that stays hidden: the first rebuild creates count 1, and the next two
// raise it to 2 and then 3. The fourth rebuild in a row finds 3 > UMBRAL_OCULTAS and acts. A
// TVL-marked window is never acted on. With Ninguna the count stays above the threshold and
// nothing happens at each rebuild.
bool SeguimientoVentanas::tratarInvisible(WindowId ventana, Accion accion) {
    auto it = dicEstado_.find(ventana);
    if (it == dicEstado_.end()) {
        dicEstado_.emplace(ventana, EstadoOculta{false, 1});
        return false;
    }
    EstadoOculta& e = it->second;
    if (e.tvl)
        return false;
    if (e.cuenta <= UMBRAL_OCULTAS) {
        ++e.cuenta;
        return false;
    }
    switch (accion) {
        case Accion::MostrarMaximizar:
            windows_.setHidden(ventana, false);
            windows_.sendSystemCommand(ventana, platform::SystemCommand::Maximize);
            windows_.bringToTop(ventana);
            // The entry is removed after the window is shown or closed, so if it turns up hidden
            // again it starts counting from 1.
            dicEstado_.erase(it);
            return true;
        case Accion::Cerrar:
            windows_.close(ventana);
            dicEstado_.erase(it);
            return true;
        case Accion::Dejar:
            // Dejar turns the entry into the TVL mark, so the window is counted in one notice and
            // then left alone.
            e = EstadoOculta{true, 0};
            return true;
        case Accion::Ninguna:
            break;
    }
    return false;
}

void SeguimientoVentanas::olvidarNoListadas() {
    std::unordered_set<WindowId> listadas;
    for (const auto& f : filas_)
        listadas.insert(f.ventana);
    // Positions keep their order and close up; what is known of windows that
    // are gone would otherwise pile up for the whole run.
    std::erase_if(dicVentanas_, [&](WindowId v) { return listadas.count(v) == 0; });
    std::erase_if(dicEstado_, [&](const auto& e) { return listadas.count(e.first) == 0; });
    // The focus is cleared when its window is gone, so filaFoco returns -1 instead of pointing at
    // a stale id.
    if (foco_ != 0 && listadas.count(foco_) == 0)
        foco_ = 0;
}

void SeguimientoVentanas::seleccionar(int fila, bool on) {
    if (fila < 0 || static_cast<std::size_t>(fila) >= filas_.size())
        return;
    filas_[static_cast<std::size_t>(fila)].seleccionada = on;
}

void SeguimientoVentanas::seleccionarTodo() {
    for (auto& f : filas_)
        f.seleccionada = true;
}

void SeguimientoVentanas::deseleccionarTodo() {
    for (auto& f : filas_)
        f.seleccionada = false;
}

void SeguimientoVentanas::setFilaFoco(int fila) {
    // The window id is stored rather than the index, so the focus follows the window across
    // rebuilds.
    if (fila < 0 || static_cast<std::size_t>(fila) >= filas_.size())
        foco_ = 0;
    else
        foco_ = filas_[static_cast<std::size_t>(fila)].ventana;
}

int SeguimientoVentanas::filaFoco() const {
    return foco_ == 0 ? -1 : filaDe(foco_);
}

std::vector<int> SeguimientoVentanas::filasSeleccionadas() const {
    std::vector<int> out;
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].seleccionada)
            out.push_back(static_cast<int>(i));
    return out;
}

int SeguimientoVentanas::filaDe(WindowId ventana) const {
    for (std::size_t i = 0; i < filas_.size(); ++i)
        if (filas_[i].ventana == ventana)
            return static_cast<int>(i);
    return -1;
}

void SeguimientoVentanas::setIntVentanaActual(int posicion) {
    // The value is clamped before narrowing, so it cannot wrap: e.g. -32768 - 1 = -32769 clamps to
    // -32768.
    posicion = std::clamp<int>(posicion, std::numeric_limits<std::int16_t>::min(),
                               std::numeric_limits<std::int16_t>::max());
    intVentanaActual_ = static_cast<std::int16_t>(posicion);
}

void SeguimientoVentanas::retrocederVentanaActual() {
    setIntVentanaActual(intVentanaActual_ - 1);
}

const EstadoOculta* SeguimientoVentanas::estado(WindowId ventana) const {
    auto it = dicEstado_.find(ventana);
    return it == dicEstado_.end() ? nullptr : &it->second;
}

void SeguimientoVentanas::marcarTvl(WindowId ventana) {
    dicEstado_[ventana] = EstadoOculta{true, 0};
}

void SeguimientoVentanas::marcarTvlSiNoHay(WindowId ventana) {
    // Unlike marcarTvl, this keeps an existing count.
    dicEstado_.try_emplace(ventana, EstadoOculta{true, 0});
}

void SeguimientoVentanas::quitarEstado(WindowId ventana) {
    dicEstado_.erase(ventana);
}

}  // namespace tarvelo::browser
