/*
 * Gives the tracker tests a shared fixture. A fake window system and a recording main window feed
 * a SeguimientoVentanas tracker, with ComandosVentanas issuing commands through it. Helpers
 * rebuild the list for the "Navigator" class and read back the listed and selected windows in row
 * order.
 */
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/ComandosVentanas.h"
#include "browser/ListaVentanasObserver.h"
#include "browser/SeguimientoVentanas.h"
#include "browser/VentanaPpalHooks.h"
#include "support/FakeWindowSystem.h"

namespace tarvelo::browser::testing {

inline constexpr std::string_view kClase = "Navigator";

// The main window as the tracker sees it, recording what it is asked to do.
class PpalRecorder : public VentanaPpalHooks {
  public:
    // Set by ocultarAplicacion and mostrarAplicacion, so visible() follows what the tracker last
    // asked of the application.
    bool esVisible = true;
    // Returned as is by procesosDeInicio; tests fill it to name the start-up processes.
    std::vector<std::uint32_t> pids;
    std::vector<std::string> log;
    // Runs after the message is logged, letting a test act while the notice is still open.
    std::function<void()> alAvisar;  // runs inside the message

    bool visible() override { return esVisible; }
    void traerAlFrente() override { log.push_back("front"); }
    void mostrarPopupsPropios(bool show) override {
        log.push_back(show ? "popups on" : "popups off");
    }
    void avisarOcultas(int cuenta) override {
        log.push_back("message " + std::to_string(cuenta));
        if (alAvisar)
            alAvisar();
    }
    void guardarArbolSiSucio() override { log.push_back("save"); }
    void ocultarAplicacion() override {
        log.push_back("hide app");
        esVisible = false;
    }
    void mostrarAplicacion() override {
        log.push_back("show app");
        esVisible = true;
    }
    std::vector<std::uint32_t> procesosDeInicio() override { return pids; }
};

class ViewRecorder : public ListaVentanasObserver {
  public:
    std::vector<std::string> log;
    void filasAntesDeReemplazar() override { log.push_back("begin"); }
    void filasReemplazadas() override { log.push_back("end"); }
    void mostrarFila(int fila) override { log.push_back("scroll " + std::to_string(fila)); }
};

class TrackerTest : public ::testing::Test {
  protected:
    platform::FakeWindowSystem ws;
    PpalRecorder ppal;
    // Built from ws and ppal, and cmd from seg. Members are constructed in declaration order, so
    // this order must stay.
    SeguimientoVentanas seg{ws, ppal};
    ComandosVentanas cmd{seg};

    // Rebuilds with the fixture's class; "2" is the default optHPag value.
    void rebuild(std::string_view optHPag = "2") { seg.ActualizarResultados(kClase, optHPag); }
    static platform::FakeWindow browser(platform::WindowId id) {
        return platform::FakeWindow(id, std::string(kClase), "page " + std::to_string(id));
    }
    // The windows of the rows, top row first.
    std::vector<platform::WindowId> listed() const {
        std::vector<platform::WindowId> out;
        for (const auto& f : seg.filas())
            out.push_back(f.ventana);
        return out;
    }
    std::vector<platform::WindowId> selected() const {
        std::vector<platform::WindowId> out;
        for (const auto& f : seg.filas())
            if (f.seleccionada)
                out.push_back(f.ventana);
        return out;
    }
    // Clears the selection first, so exactly the given windows end up selected. Each id is looked
    // up by filaDe before selecting its row.
    void select(std::initializer_list<platform::WindowId> ids) {
        seg.deseleccionarTodo();
        for (auto id : ids)
            seg.seleccionar(seg.filaDe(id), true);
    }
};

}  // namespace tarvelo::browser::testing
