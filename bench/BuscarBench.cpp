// The search window filling its result list for the empty search text, which
// finds every entry of a 100 000-entry tree: the search, the rows handed to
// the list's model, and the list's layout and painting afterwards.
//
// Needs no display: main runs Qt offscreen unless QT_QPA_PLATFORM says otherwise.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTreeView>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "ArbolGrande.h"
#include "app/frmMenuPpal.h"
#include "app/frmPpal.h"
#include "browser/AperturaPaginas.h"
#include "tree/TaskStore.h"
#include "tree/frmBuscar.h"
#include "tree/frmDetalles.h"
#include "window/DialogosQt.h"

using namespace tarvelo;
using namespace tarvelo::bench;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kEntradas = 100000;

fs::path& benchDir() {
    static fs::path dir;
    return dir;
}

// The main window loaded with the big tree, and its search window open.
struct Ventanas {
    Ejecucion run;
    DialogosQt dialogos;
    std::unique_ptr<AperturaPaginas> paginas;
    std::unique_ptr<frmMenuPpal> menu;
    std::unique_ptr<frmPpal> ppal;
    frmBuscar* buscar = nullptr;
};

Ventanas g;

Ventanas& ventanas() {
    Ventanas& v = g;
    if (v.ppal)
        return v;
    std::string pattern = (fs::temp_directory_path() / "tarvelo-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        std::abort();
    benchDir() = pattern;
    {
        const TaskTree t = makeTree(kEntradas);
        std::ofstream(benchDir() / "Tareas.mwl", std::ios::binary) << *encodeTareas(t);
    }
    v.run.dataDir = benchDir();
    v.run.idiomaActual = "English";
    v.run.dicOpciones.set("optIniPag", "0");
    v.paginas = std::make_unique<AperturaPaginas>(v.run, v.dialogos);
    v.menu = std::make_unique<frmMenuPpal>(v.run, v.dialogos);
    v.ppal = std::make_unique<frmPpal>(v.run, v.dialogos, *v.paginas, *v.menu);
    v.ppal->Cargar();
    v.buscar =
        frmBuscar::mostrar({v.run, v.dialogos, v.ppal->tareas(), *v.ppal}, v.menu->mnuLsvBuscar);
    return v;
}

void BM_BuscarTodo(benchmark::State& state) {
    Ventanas& v = ventanas();
    auto* lista = v.buscar->findChild<QTreeView*>(QStringLiteral("lsvBuscar"));
    if (!lista || !lista->isVisible() ||
        !v.buscar->findChild<QLineEdit*>(QStringLiteral("txtBuscar"))->text().isEmpty()) {
        state.SkipWithError("no empty search window");
        return;
    }
    QCoreApplication::processEvents();
    for (auto _ : state) {
        v.buscar->EjecutarBusqueda();
        // The list lays itself out and paints; without it, the search and
        // the rows alone are measured.
        if (state.range(0))
            QCoreApplication::processEvents();
        if (lista->model()->rowCount() != static_cast<int>(kEntradas)) {
            state.SkipWithError("the list does not hold every entry");
            return;
        }
    }
}
BENCHMARK(BM_BuscarTodo)
    ->ArgName("pintar")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min", fastest);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g.ppal.reset();
    if (!benchDir().empty()) {
        std::error_code ec;
        fs::remove_all(benchDir(), ec);
    }
    return 0;
}
