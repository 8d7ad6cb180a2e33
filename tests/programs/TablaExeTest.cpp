// The start-up programs' table: keys, ticks, window states, the 255 limit,
// the unload rules, desktop entries, and starting and closing programs
// against a recording shell and window system.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/FakeShell.h"
#include "programs/EntradaEscritorio.h"
#include "programs/TablaExe.h"
#include "support/FakeWindowSystem.h"
#include "support/TempDir.h"

namespace tarvelo::programs {
namespace {

using Args = std::vector<std::string>;

// Each case gives an Exec line and the expected argv, nullopt meaning rejected. Field codes are
// dropped, even inside a word ("--file=%f" gives "--file="); "%%" gives "%" and a trailing lone
// "%" stays; a quoted "%F" gives no argument. No shell is involved, so ";" and "$HOME" stay
// literal.
TEST(DividirExec, FieldCodesQuotingAndEscapes) {
    struct Caso {
        const char* exec;
        std::optional<Args> args;
    };
    const Caso casos[] = {
        {"foo", Args{"foo"}},
        {"  foo   bar\t", Args{"foo", "bar"}},
        {"foo %U", Args{"foo"}},
        {"foo -a %f %F %u %i %c %k %d %D %n %N %v %m", Args{"foo", "-a"}},
        {"foo --file=%f", Args{"foo", "--file="}},
        {"foo 100%% %%u 50%", Args{"foo", "100%", "%u", "50%"}},
        {R"("/opt/my app/run" "two words")", Args{"/opt/my app/run", "two words"}},
        {R"(foo "a \"q\" \$HOME \`x\` \\d")", Args{"foo", R"(a "q" $HOME `x` \d)"}},
        // Outside quotes a backslash is taken as it stands.
        {R"(foo a\b)", Args{"foo", R"(a\b)"}},
        {R"(foo "")", Args{"foo", ""}},
        {R"(foo "%F")", Args{"foo"}},
        {"foo;rm -rf $HOME", Args{"foo;rm", "-rf", "$HOME"}},
        {R"(foo "unclosed)", std::nullopt},
        {"%U", std::nullopt},
        {"", std::nullopt},
    };
    // An error message is set exactly when the line is rejected.
    for (const Caso& c : casos) {
        std::string error;
        EXPECT_EQ(dividirExec(c.exec, &error), c.args) << c.exec;
        EXPECT_EQ(error.empty(), c.args.has_value()) << c.exec;
    }
}

// Only the [Desktop Entry] group counts: CRLF endings, comments, localised Name[es] and the later
// action group are ignored, and spaces around "=" are trimmed.
TEST(EntradaEscritorio, ReadsTheDesktopEntryGroupOnly) {
    test::TempDir dir;
    const auto ruta = dir.write("app.desktop",
                                "# comment\r\n"
                                "[Desktop Entry]\r\n"
                                "Type=Application\r\n"
                                "Name=My Editor\r\n"
                                "Name[es]=Mi editor\r\n"
                                "Icon = accessories-text-editor\r\n"
                                // \s and \\\\ are the file's escapes; then the quoting.
                                "Exec=/usr/bin/my\\sedit \"C:\\\\\\\\dir\" --new %F\r\n"
                                "\r\n"
                                "[Desktop Action other]\r\n"
                                "Name=Other\r\n"
                                "Exec=other\r\n");
    std::string error;
    const auto e = leerEntradaEscritorio(ruta, &error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(e->nombre, "My Editor");
    EXPECT_EQ(e->icono, "accessories-text-editor");
    EXPECT_EQ(e->argv, (Args{"/usr/bin/my", "edit", "C:\\dir", "--new"}));

    struct Caso {
        const char* nombre;
        const char* texto;  // nullptr: no file
    };
    // Each of these yields no entry and a non-empty error: no Exec, type Link, Exec only in
    // another group, an unclosed quote, and no file at all.
    const Caso malos[] = {
        {"no-exec.desktop", "[Desktop Entry]\nType=Application\nName=X\n"},
        {"link.desktop", "[Desktop Entry]\nType=Link\nURL=http://x/\nExec=x\n"},
        {"exec-elsewhere.desktop", "[Other]\nExec=x\n"},
        {"open-quote.desktop", "[Desktop Entry]\nExec=\"x\n"},
        {"missing.desktop", nullptr},
    };
    for (const Caso& c : malos) {
        if (c.texto)
            dir.write(c.nombre, c.texto);
        error.clear();
        EXPECT_FALSE(leerEntradaEscritorio(dir / c.nombre, &error)) << c.nombre;
        EXPECT_FALSE(error.empty()) << c.nombre;
    }
    // A directory named .desktop is refused too; the error pointer can be left out.
    std::filesystem::create_directory(dir / "folder.desktop");
    EXPECT_FALSE(leerEntradaEscritorio(dir / "folder.desktop"));
}

// Builds one row; estado is the state digit as text, empty meaning none chosen.
ProgramaExe fila(std::string key, std::string path, bool ticked, std::string estado) {
    ProgramaExe p;
    p.key = std::move(key);
    p.path = std::move(path);
    p.ticked = ticked;
    p.windowState = std::move(estado);
    return p;
}

// Each test gets its own temp dir; programa writes a shell script, mode 0755, or 0644 when
// ejecutable is false.
class Tabla : public ::testing::Test {
  protected:
    std::filesystem::path archivo() const { return dir_ / "ExeIni.mwl"; }
    void escribir(const ListaExe& lista) { dir_.write("ExeIni.mwl", *encodeExeIni(lista)); }
    ListaExe enDisco() const { return ExeIniStore(archivo()).leerLista().lista; }
    std::string programa(const char* nombre, bool ejecutable = true) {
        const auto p = dir_.write(nombre, "#!/bin/sh\n");
        ::chmod(p.c_str(), ejecutable ? 0755 : 0644);
        return p.string();
    }

    test::TempDir dir_;
};

// A missing file is reported and created empty; the first descargar after loading is silent,
// returning nothing and writing nothing, but marks the table loaded.
TEST_F(Tabla, MissingFileGivesAnEmptyFileAndTheFirstUnloadWritesNothing) {
    TablaExe t(archivo());
    const ExeIniLoad r = t.cargar();
    EXPECT_TRUE(r.missing);
    EXPECT_TRUE(t.filas().empty());
    ASSERT_TRUE(std::filesystem::exists(archivo()));
    EXPECT_EQ(std::filesystem::file_size(archivo()), 0u);

    ASSERT_TRUE(t.nuevo("/bin/true"));
    EXPECT_FALSE(t.TablaCargada());
    EXPECT_FALSE(t.descargar());  // the silent unload of start-up
    EXPECT_TRUE(t.TablaCargada());
    EXPECT_EQ(std::filesystem::file_size(archivo()), 0u);

    // From now on the table is the truth: the file is not read again, and
    // every unload writes it.
    escribir({fila("E9", "/elsewhere", true, "2")});
    // Once loaded, cargar does not read the file again: the row E9 written behind its back is
    // ignored.
    t.cargar();
    ASSERT_EQ(t.filas().size(), 1u);
    EXPECT_EQ(t.filas()[0].path, "/bin/true");
    // Every later descargar writes and returns its result.
    const auto escrito = t.descargar();
    ASSERT_TRUE(escrito && escrito->ok);
    EXPECT_EQ(enDisco(), t.filas());
}

// Rows are read in file order; marcados lists the keys of ticked rows in table order.
TEST_F(Tabla, ReadsBackInOrderWithTicksAndStates) {
    const ListaExe lista = {fila("E1", "/a", true, "2"), fila("E2", "/b", false, ""),
                            fila("E5", "/c", true, "1")};
    escribir(lista);
    TablaExe t(archivo());
    t.cargar();
    EXPECT_EQ(t.filas(), lista);
    EXPECT_EQ(t.marcados(), (Args{"E1", "E5"}));
    // An empty state reads as digit 0.
    EXPECT_EQ(digitoEstado(t.filas()[1].windowState), 0);

    t.marcar("E2", true);
    t.marcar("E1", false);
    t.fijarEstado("E2", 2);
    // An unknown key changes nothing.
    t.fijarEstado("E9", 1);  // no such row: nothing
    EXPECT_EQ(t.marcados(), (Args{"E2", "E5"}));
    EXPECT_EQ(t.porClave("E2")->windowState, "2");
    // The first descargar is the silent one, so only the second writes.
    t.descargar();
    t.descargar();
    EXPECT_EQ(enDisco(), t.filas());
}

// With E1 and E2 loaded, the first new row is E3 and the counter reads 4; the next new row is E5.
TEST_F(Tabla, NewKeysSkipTakenOnesAndDeletingTheOnlyProgramEmptiesTheFile) {
    escribir({fila("E1", "/a", false, ""), fila("E2", "/b", false, "")});
    TablaExe t(archivo());
    t.cargar();
    const auto i = t.nuevo("/c");
    ASSERT_TRUE(i);
    EXPECT_EQ(t.filas()[*i].key, "E3");
    EXPECT_EQ(t.ContadorClaves(), 4);
    // A new row starts unticked, with an empty state.
    EXPECT_EQ(t.filas()[*i].windowState, "");  // the file keeps it empty until chosen
    EXPECT_FALSE(t.filas()[*i].ticked);
    EXPECT_EQ(t.filas()[*t.nuevo("/d")].key, "E5");

    // Deleting a missing key returns false; the other rows keep their order.
    EXPECT_TRUE(t.eliminar("E1"));
    EXPECT_FALSE(t.eliminar("E1"));
    EXPECT_EQ(t.filas().front().key, "E2");

    // A table on a missing file: after the silent unload, adding and then deleting its only row
    // makes the next descargar write a 0-byte file.
    TablaExe sola(dir_ / "Sola.mwl");
    sola.cargar();
    sola.descargar();
    sola.nuevo("/x");
    ASSERT_TRUE(sola.eliminar(sola.filas()[0].key));
    ASSERT_TRUE(sola.descargar()->ok);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "Sola.mwl"), 0u);
}

// At most 255 rows: the 256th nuevo returns nothing. Keys run E1 to EFF, E and 255 in hex.
TEST_F(Tabla, HoldsAtMost255Programs) {
    TablaExe t(archivo());
    t.cargar();
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(t.nuevo("/p" + std::to_string(i)));
    EXPECT_FALSE(t.nuevo("/one-too-many"));
    EXPECT_EQ(t.filas().size(), 255u);
    EXPECT_EQ(t.filas().back().key, "EFF");
    // The first descargar is silent; the second writes all 255 rows.
    t.descargar();
    ASSERT_TRUE(t.descargar()->ok);
    EXPECT_EQ(enDisco().size(), 255u);
}

// The fake shell hands out pids 100, 101, … and records each argv it starts; the fake window
// system records each command sent.
TEST_F(Tabla, StartsOnceClosesEveryWindowOfTheProcessAndForgetsThePid) {
    test::FakeShell shell;
    platform::FakeWindowSystem ws;
    const std::string exe = programa("prog");
    const std::string entrada =
        dir_.write("app.desktop", "[Desktop Entry]\nType=Application\nExec=prog-bin --x %U\n")
            .string();
    TablaExe t(archivo());
    t.cargar();
    t.nuevo(exe);
    t.nuevo(entrada);
    t.fijarEstado("E1", 2);

    // State 2 is set before the start, so the tracker gets 3.
    InicioExe r = t.AbrirExe("E1", shell, ws);
    ASSERT_EQ(r.estado, InicioExe::Estado::Iniciado);
    ASSERT_TRUE(r.seguimiento);
    EXPECT_EQ(r.seguimiento->estado(), 3);  // maximised: digit + 1
    EXPECT_EQ(t.porClave("E1")->processId, 100);
    // A running row is not started again; the desktop entry starts from its Exec argv with %U
    // dropped.
    EXPECT_EQ(t.AbrirExe("E1", shell, ws).estado, InicioExe::Estado::YaCorre);
    EXPECT_EQ(t.AbrirExe("E2", shell, ws).estado, InicioExe::Estado::Iniciado);
    EXPECT_EQ(t.AbrirExe("E9", shell, ws).estado, InicioExe::Estado::SinFila);
    EXPECT_EQ(shell.started, (std::vector<Args>{{exe}, {"prog-bin", "--x"}}));
    // procesos lists the pids still tracked.
    EXPECT_EQ(t.procesos(), (std::vector<std::uint32_t>{100, 101}));

    // Two windows of the first program, one of another process.
    ws.addWindow(platform::FakeWindow(11, "P", "one").withPid(100));
    ws.addWindow(platform::FakeWindow(12, "P", "two").withPid(100));
    ws.addWindow(platform::FakeWindow(13, "Q", "other").withPid(555));
    // CerrarExe takes the path, not the key, and closes only pid 100's windows: 12, then 11;
    // window 13 of pid 555 is left alone.
    CierreExe c = t.CerrarExe(exe, shell, ws);
    EXPECT_EQ(c.estado, CierreExe::Estado::Cerrado);
    EXPECT_EQ(c.ventanas, 2u);
    std::vector<std::string> hechos;
    for (const auto& cmd : ws.commands())
        hechos.push_back(platform::toString(cmd));
    EXPECT_EQ(hechos, (Args{"close 12", "close 11"}));
    // After closing, the pid is forgotten.
    EXPECT_FALSE(t.porClave("E1")->processId);
    // A second close finds it not running; an unlisted path has no row.
    EXPECT_EQ(t.CerrarExe(exe, shell, ws).estado, CierreExe::Estado::NoCorre);
    EXPECT_EQ(t.CerrarExe("/not/listed", shell, ws).estado, CierreExe::Estado::SinFila);

    // The second program has no window: it counts as closed all the same.
    c = t.CerrarExe(entrada, shell, ws);
    // No window at all: SinVentana with a reason, and the pid is dropped, so no process is
    // tracked.
    EXPECT_EQ(c.estado, CierreExe::Estado::SinVentana);
    EXPECT_FALSE(c.motivo.empty());
    EXPECT_TRUE(t.procesos().empty());
}

// shell.running is cleared so the process counts as ended, and pid 100 now owns a stranger's
// window.
TEST_F(Tabla, AProgramThatEndedKeepsItsPidButItsReusedPidIsNeverClosed) {
    test::FakeShell shell;
    platform::FakeWindowSystem ws;
    const std::string exe = programa("prog");
    TablaExe t(archivo());
    t.cargar();
    t.nuevo(exe);
    ASSERT_EQ(t.AbrirExe("E1", shell, ws).estado, InicioExe::Estado::Iniciado);
    shell.running.clear();  // it ended; another program now has its pid
    ws.addWindow(platform::FakeWindow(21, "Q", "stranger").withPid(100));
    // The pid is kept, so the row still counts as running and is not started again.
    EXPECT_EQ(t.AbrirExe("E1", shell, ws).estado, InicioExe::Estado::YaCorre);
    const CierreExe c = t.CerrarExe(exe, shell, ws);
    // No close is sent to the stranger's window: the process is known to have ended.
    EXPECT_EQ(c.estado, CierreExe::Estado::SinVentana);
    EXPECT_TRUE(ws.commands().empty());
    // After that close the pid is dropped, so the next start goes ahead.
    EXPECT_EQ(t.AbrirExe("E1", shell, ws).estado, InicioExe::Estado::Iniciado);
}

TEST_F(Tabla, AProgramThatCannotBeStartedKeepsNoPidAndSaysWhy) {
    test::FakeShell shell;
    platform::FakeWindowSystem ws;
    std::filesystem::create_directory(dir_ / "folder");
    const struct {
        std::string ruta;
        const char* motivo;
    } casos[] = {
        {(dir_ / "gone").string(), "does not exist"},
        {programa("plain", false), "not executable"},
        {(dir_ / "folder").string(), "no file"},
        {dir_.write("bad.desktop", "[Desktop Entry]\nName=Bad\n").string(), "no Exec"},
    };
    // A fresh table per case, not loaded, on the same path; each start fails with a reason
    // containing the given words and keeps no pid.
    for (const auto& c : casos) {
        TablaExe t(archivo());
        t.nuevo(c.ruta);
        const InicioExe r = t.AbrirExe("E1", shell, ws);
        EXPECT_EQ(r.estado, InicioExe::Estado::NoIniciado) << c.ruta;
        EXPECT_NE(r.motivo.find(c.motivo), std::string::npos) << r.motivo;
        EXPECT_FALSE(t.filas()[0].processId) << c.ruta;
    }
    // The system refuses the start.
    shell.nextPid = 0;
    // A pid of 0 from the shell means the start was refused.
    TablaExe t(archivo());
    t.nuevo(programa("prog"));
    const InicioExe r = t.AbrirExe("E1", shell, ws);
    EXPECT_EQ(r.estado, InicioExe::Estado::NoIniciado);
    EXPECT_FALSE(r.motivo.empty());
    EXPECT_FALSE(t.filas()[0].processId);
    // The shell saw one start only: the earlier cases failed before reaching it.
    EXPECT_TRUE(shell.started.size() == 1);
}

}  // namespace
}  // namespace tarvelo::programs
