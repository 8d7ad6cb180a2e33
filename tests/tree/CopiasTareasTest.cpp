// Dated backups of Tareas.mwl: made at the first save of a day, kept once a
// day, rotated, never left half-written, beside the data directory's files
// when the task file is a link; listed and restored.

#include "tree/CopiasTareas.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "support/TempDir.h"
#include "tree/Tareas.h"

using namespace tarvelo;
using tarvelo::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Noon of a day of March 2025, local time.
std::time_t dia(int d, int hora = 12, int minuto = 0) {
    std::tm t{};
    t.tm_year = 125;
    t.tm_mon = 2;
    t.tm_mday = d;
    t.tm_hour = hora;
    t.tm_min = minuto;
    t.tm_isdst = -1;
    return std::mktime(&t);
}

void escribirArbol(const fs::path& file, int paginas, const std::string& raiz = "Raíz") {
    fs::create_directories(file.parent_path());
    TaskTree t;
    const NodeId r = t.addRoot("CR", raiz, IMG_RAIZ);
    t.setExpanded(r, true);  // as every file Tarvelo writes has it
    const NodeId c = t.addChild(r, "C2", "Carpeta", IMG_CARPETA);
    for (int i = 0; i < paginas; ++i)
        t.setTag(t.addChild(c, hexKey('P', i + 2), "Página " + std::to_string(i), IMG_PAGINA),
                 "https://example.org/" + std::to_string(i) + "|||||0");
    ASSERT_TRUE(TaskStore(file).guardarTareas(t).ok);
}

std::vector<std::string> nombresEn(const fs::path& carpeta) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(carpeta, ec))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

struct ConReloj {
    TempDir dir;
    std::time_t ahora = dia(14);
    fs::path file = dir / "Tareas.mwl";
    Tareas tareas{file, [this] { return ahora; }};
    fs::path copias = dir / "backups";
};

}  // namespace

// The first save of a day keeps the file as it was before the save; later
// saves that day keep that first copy; the next day has a copy of its own.
TEST(CopiasTareas, TheFirstSaveOfADayKeepsTheFileAsItWas) {
    ConReloj f;
    escribirArbol(f.file, 3);
    const std::string primero = f.dir.read("Tareas.mwl");
    f.tareas.cargar("Raíz");
    f.tareas.tree().setText(f.tareas.tree().find("P2"), "Cambiada");
    ASSERT_TRUE(f.tareas.guardar().ok);
    EXPECT_EQ(f.dir.read("backups/Tareas-2025-03-14.mwl"), primero);
    const std::string segundo = f.dir.read("Tareas.mwl");
    ASSERT_NE(segundo, primero);

    f.ahora = dia(14, 23, 59);
    f.tareas.tree().setText(f.tareas.tree().find("P3"), "Otra");
    ASSERT_TRUE(f.tareas.guardar().ok);
    EXPECT_EQ(f.dir.read("backups/Tareas-2025-03-14.mwl"), primero);

    f.ahora = dia(15, 0, 1);
    const std::string tercero = f.dir.read("Tareas.mwl");
    ASSERT_TRUE(f.tareas.guardar().ok);
    EXPECT_EQ(f.dir.read("backups/Tareas-2025-03-15.mwl"), tercero);
    EXPECT_EQ(nombresEn(f.copias),
              (std::vector<std::string>{"Tareas-2025-03-14.mwl", "Tareas-2025-03-15.mwl"}));
    EXPECT_FALSE(f.tareas.tomarAvisoCopia());
}

// Only the newest are kept, counting the copies made before a restore;
// files of other names in the folder are the user's and stay; 0 keeps none
// and removes none; a missing or empty task file has nothing to keep.
TEST(CopiasTareas, OnlyTheNewestAreKept) {
    ConReloj f;
    f.tareas.copias().setConservar(3);
    f.dir.write("backups/notas.txt", "mine");
    f.dir.write("backups/Tareas-old.mwl", "mine too");
    f.tareas.cargar("Raíz");
    EXPECT_EQ(f.tareas.copiaDelDia().resultado, InformeCopia::Resultado::SinArchivo);
    ASSERT_TRUE(f.tareas.guardar().ok);  // an empty tree's first file: nothing to keep yet
    for (int d = 1; d <= 4; ++d) {
        f.ahora = dia(d);
        f.tareas.tree().setText(f.tareas.tree().root(), "Día " + std::to_string(d));
        ASSERT_TRUE(f.tareas.guardar().ok);
    }
    f.ahora = dia(4, 18);
    const InformeCopia previa = f.tareas.copias().copiaAntesDeRestaurar("bytes");
    ASSERT_EQ(previa.resultado, InformeCopia::Resultado::Hecha);
    EXPECT_EQ(previa.copia.filename(), "Tareas-2025-03-04-180000-before-restore.mwl");
    EXPECT_EQ(previa.retiradas, std::vector<fs::path>{f.copias / "Tareas-2025-03-02.mwl"});
    EXPECT_EQ(nombresEn(f.copias),
              (std::vector<std::string>{"Tareas-2025-03-03.mwl",
                                        "Tareas-2025-03-04-180000-before-restore.mwl",
                                        "Tareas-2025-03-04.mwl", "Tareas-old.mwl", "notas.txt"}));
    // A second one within the same second takes the next name.
    EXPECT_EQ(f.tareas.copias().copiaAntesDeRestaurar("x").copia.filename(),
              "Tareas-2025-03-04-180000-before-restore-2.mwl");

    f.tareas.copias().setConservar(0);
    f.ahora = dia(9);
    ASSERT_TRUE(f.tareas.guardar().ok);
    EXPECT_EQ(f.tareas.copiaDelDia().resultado, InformeCopia::Resultado::Desactivadas);
    EXPECT_EQ(nombresEn(f.copias).size(), 5u);
}

// A backup that cannot be written whole (here a file-size limit, as a full
// disk would) leaves nothing behind; the save goes on and says so once, and
// the day's backup is made by a later save that can.
TEST(CopiasTareas, ABackupCutShortIsRemovedAndTheSaveGoesOn) {
    TempDir dir;
    const fs::path file = dir / "Tareas.mwl";
    escribirArbol(file, 3000);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Exit status: one bit for each check that failed.
        ::signal(SIGXFSZ, SIG_IGN);
        int fallos = 0;
        Tareas tareas(file, [] { return dia(20); });
        tareas.cargar("Raíz");
        // Each save writes a file smaller than the limit then, and the
        // backup of the file before it would be larger.
        auto quitarPaginas = [&](int desde, int hasta) {
            for (int i = desde; i < hasta; ++i)
                tareas.tree().remove(tareas.tree().find(hexKey('P', i + 2)));
        };
        // Halfway between the file now and the one the next save writes.
        auto entre = [&] {
            const auto ahora = static_cast<rlim_t>(fs::file_size(file));
            return (ahora + encodeTareas(tareas.tree())->size()) / 2;
        };
        auto limitar = [](rlim_t bytes) {
            rlimit l{};
            ::getrlimit(RLIMIT_FSIZE, &l);
            l.rlim_cur = bytes;
            ::setrlimit(RLIMIT_FSIZE, &l);
        };
        quitarPaginas(0, 1500);
        limitar(entre());
        if (!tareas.guardar().ok)
            fallos |= 1;
        const auto aviso = tareas.tomarAvisoCopia();
        if (!aviso || aviso->copia.filename() != "Tareas-2025-03-20.mwl" ||
            aviso->error.find("File too large") == std::string::npos)
            fallos |= 2;
        quitarPaginas(1500, 2990);
        limitar(entre());
        if (!tareas.guardar().ok || tareas.tomarAvisoCopia())
            fallos |= 4;  // told once only
        if (fs::exists(dir / "backups/Tareas-2025-03-20.mwl") ||
            !test::temporaryFilesIn(dir / "backups").empty())
            fallos |= 8;
        limitar(RLIM_INFINITY);
        const std::string antes = dir.read("Tareas.mwl");
        tareas.tree().setText(tareas.tree().root(), "Otra");
        if (!tareas.guardar().ok || dir.read("backups/Tareas-2025-03-20.mwl") != antes)
            fallos |= 16;
        ::_exit(fallos);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Tareas.mwl as a link into a synced folder: the backups go into the data
// directory's own folder, and hold the file the link names.
TEST(CopiasTareas, ALinkedTaskFileIsBackedUpInTheDataDirectory) {
    TempDir dir;
    fs::create_directories(dir / "home");
    escribirArbol(dir / "synced/Tareas.mwl", 2);
    fs::create_symlink(dir / "synced/Tareas.mwl", dir / "home/Tareas.mwl");
    Tareas tareas(dir / "home/Tareas.mwl", [] { return dia(5); });
    tareas.cargar("Raíz");
    const std::string antes = dir.read("synced/Tareas.mwl");
    tareas.tree().setText(tareas.tree().root(), "Nueva");
    ASSERT_TRUE(tareas.guardar().ok);
    EXPECT_EQ(dir.read("home/backups/Tareas-2025-03-05.mwl"), antes);
    EXPECT_FALSE(fs::exists(dir / "synced/backups"));
    EXPECT_TRUE(fs::is_symlink(dir / "home/Tareas.mwl"));
}

// The listing: newest first, with the counts the reader finds, damaged ones
// told as such.
TEST(CopiasTareas, TheListingReadsEachBackup) {
    TempDir dir;
    escribirArbol(dir / "backups/Tareas-2025-03-01.mwl", 4);
    escribirArbol(dir / "backups/Tareas-2025-03-03.mwl", 2);
    escribirArbol(dir / "backups/Tareas-2025-03-02-101500-before-restore.mwl", 1);
    dir.write("backups/Tareas-2025-03-02.mwl",
              dir.read("backups/Tareas-2025-03-01.mwl").substr(0, 150));
    fs::create_directories(dir / "backups/Tareas-2025-03-09.mwl");  // no file: left out
    const std::vector<CopiaListada> lista = CopiasTareas(dir / "Tareas.mwl").listar();
    ASSERT_EQ(lista.size(), 4u);
    EXPECT_EQ(lista[0].archivo.filename(), "Tareas-2025-03-03.mwl");
    EXPECT_EQ(lista[0].carpetas, 1u);
    EXPECT_EQ(lista[0].paginas, 2u);
    EXPECT_FALSE(lista[0].danada);
    EXPECT_EQ(lista[0].bytes, fs::file_size(dir / "backups/Tareas-2025-03-03.mwl"));
    EXPECT_EQ(lista[3].archivo.filename(), "Tareas-2025-03-01.mwl");
    EXPECT_EQ(lista[3].paginas, 4u);
    // Within a day, the newer write first.
    const CopiaListada& antes = lista[1].antesDeRestaurar ? lista[1] : lista[2];
    EXPECT_EQ(antes.fecha, "2025-03-02");
    EXPECT_EQ(antes.hora, "10:15:00");
    const CopiaListada& danada = lista[1].antesDeRestaurar ? lista[2] : lista[1];
    EXPECT_TRUE(danada.danada);
    EXPECT_FALSE(danada.problemas.empty());
}

// A restore puts the backup's tree in place as one step: the tree it
// replaces is kept as a backup first, and the undo gives it back exactly.
TEST(CopiasTareas, ARestoreIsAStepThatCanBeUndone) {
    ConReloj f;
    escribirArbol(f.file, 5);
    escribirArbol(f.copias / "Tareas-2025-03-10.mwl", 2, "Antigua");
    f.tareas.cargar("Raíz");
    f.tareas.tree().setText(f.tareas.tree().find("P3"), "Sin guardar");
    std::string error;
    const std::string mostrado = *encodeTareas(f.tareas.tree(), &error);

    const Restauracion r = f.tareas.restaurar(f.copias / "Tareas-2025-03-10.mwl", "Raíz");
    ASSERT_TRUE(r.hecha) << r.error;
    EXPECT_EQ(r.seleccionar, f.tareas.tree().root());
    EXPECT_EQ(f.dir.read("backups/Tareas-2025-03-14-120000-before-restore.mwl"), mostrado);
    EXPECT_EQ(r.copiaPrevia.copia, f.copias / "Tareas-2025-03-14-120000-before-restore.mwl");
    EXPECT_TRUE(f.tareas.flgTrvSucio());
    ASSERT_TRUE(f.tareas.guardar().ok);
    const std::string restaurado = f.dir.read("Tareas.mwl");
    EXPECT_EQ(restaurado, f.dir.read("backups/Tareas-2025-03-10.mwl"));

    const ResultadoPaso u = f.tareas.historial().deshacer();
    ASSERT_TRUE(u.hecho);
    EXPECT_EQ(u.paso.tipo, TipoPaso::Restauracion);
    EXPECT_EQ(u.paso.nombre, "Tareas-2025-03-10.mwl");
    ASSERT_TRUE(f.tareas.guardar().ok);
    EXPECT_EQ(f.dir.read("Tareas.mwl"), mostrado);
    ASSERT_TRUE(f.tareas.historial().rehacer().hecho);
    ASSERT_TRUE(f.tareas.guardar().ok);
    EXPECT_EQ(f.dir.read("Tareas.mwl"), restaurado);
}

// What holds no tree is refused before anything changes.
TEST(CopiasTareas, ARestoreOfNoTreeChangesNothing) {
    ConReloj f;
    escribirArbol(f.file, 2);
    f.tareas.cargar("Raíz");
    f.dir.write("backups/Tareas-2025-03-10.mwl", "<html>no tree</html>");
    for (const char* nombre : {"Tareas-2025-03-10.mwl", "Tareas-2025-03-11.mwl"}) {
        SCOPED_TRACE(nombre);
        const Restauracion r = f.tareas.restaurar(f.copias / nombre, "Raíz");
        EXPECT_FALSE(r.hecha);
        EXPECT_FALSE(r.error.empty());
        EXPECT_FALSE(f.tareas.historial().puedeDeshacer());
        EXPECT_FALSE(f.tareas.flgTrvSucio());
        EXPECT_EQ(nombresEn(f.copias), std::vector<std::string>{"Tareas-2025-03-10.mwl"});
    }
}
