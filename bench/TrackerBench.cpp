// One rebuild of the browser-window list (ActualizarResultados) with 100
// browser windows listed among 50 windows of other programs, on the recording
// fake window system, so only the tracker's own work is timed.

#include <benchmark/benchmark.h>

#include <string>

#include "browser/SeguimientoVentanas.h"
#include "browser/VentanaPpalHooks.h"
#include "support/FakeWindowSystem.h"

using namespace tarvelo;
using platform::FakeWindow;

namespace {

constexpr const char* kClase = "Navigator";

class PpalQuieta : public browser::VentanaPpalHooks {
  public:
    bool visible() override { return true; }
    void traerAlFrente() override {}
    void mostrarPopupsPropios(bool) override {}
    void avisarOcultas(int) override {}
    void guardarArbolSiSucio() override {}
    void ocultarAplicacion() override {}
    void mostrarAplicacion() override {}
    std::vector<std::uint32_t> procesosDeInicio() override { return {}; }
};

void setUp(platform::FakeWindowSystem& ws) {
    for (platform::WindowId id = 1; id <= 150; ++id) {
        const bool browser = id % 3 != 0;
        FakeWindow w(
            id, browser ? kClase : "Terminal",
            "A page title of ordinary length, number " + std::to_string(id) + " - Navigator");
        if (browser && id % 10 == 1)
            w.hidden();  // some hidden ones, counted each time
        ws.addWindow(w.withPid(1000 + id % 7));
    }
}

void BM_ActualizarResultados100(benchmark::State& state) {
    platform::FakeWindowSystem ws;
    setUp(ws);
    PpalQuieta ppal;
    browser::SeguimientoVentanas seg(ws, ppal);
    seg.ActualizarResultados(kClase, "2");
    for (int i = 0; i < 100; i += 7)
        seg.seleccionar(i, true);  // kept across rebuilds
    int step = 0;
    for (auto _ : state) {
        // The stacking order changes between rebuilds, as the user works (a
        // move in a list of 150, timed with the rebuild).
        ws.raise(static_cast<platform::WindowId>(1 + (step++ * 37) % 150));
        seg.ActualizarResultados(kClase, "2");
        benchmark::DoNotOptimize(seg.filas().data());
    }
    state.counters["rows"] = static_cast<double>(seg.filas().size());
}
BENCHMARK(BM_ActualizarResultados100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
