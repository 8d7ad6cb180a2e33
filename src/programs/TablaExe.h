#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "browser/Navegador.h"
#include "common/SafeFile.h"
#include "platform/Shell.h"
#include "platform/WindowSystem.h"
#include "programs/ExeIni.h"

// The start-up programs of one run: the table ListaExe with the process ids
// of the programs started, TablaCargada and ContadorClaves. It lives for the
// whole run, so start-up, hide-all and shutdown read it without a window;
// the window shows and edits it.
namespace tarvelo::programs {

// How a start of a program ended.
struct InicioExe {
    enum class Estado {
        SinFila,     // no row with that key
        YaCorre,     // the row has a process id: nothing started
        Iniciado,    // started; its pid is in the row
        NoIniciado,  // could not be started: motivo says why
    };
    Estado estado = Estado::SinFila;
    std::string motivo;
    // The follow-up that gives the program's first window its state.
    std::optional<browser::ShowStateFollowUp> seguimiento;
};

// How a close of a program ended.
struct CierreExe {
    enum class Estado {
        SinFila,    // no row with that path
        NoCorre,    // the row has no process id: nothing to close
        Cerrado,    // every window of the process was asked to close
        SinVentana  // the process had no visible window (ended, or windowless)
    };
    Estado estado = Estado::SinFila;
    std::string motivo;
    std::size_t ventanas = 0;
};

// The argument vector that starts the program at ruta: the executable alone,
// or the Exec line of a desktop entry. Nothing, with the reason, when the
// file is gone, is no file, is not executable, or is an unusable entry.
std::optional<std::vector<std::string>> argumentosPrograma(const std::string& ruta,
                                                           std::string* motivo = nullptr);

class TablaExe {
  public:
    explicit TablaExe(std::filesystem::path archivo);

    // The table, in list order.
    const ListaExe& filas() const { return lista_; }
    bool TablaCargada() const { return tablaCargada_; }
    std::uint16_t ContadorClaves() const { return contadorClaves_; }
    ExeIniStore& archivo() { return store_; }

    // The table at a load of the window: read from the file until the first
    // unload (a missing file is created empty); the table itself afterwards.
    // The read's problems are in the result.
    ExeIniLoad cargar();
    // The unload: the first one only sets TablaCargada; every later one writes
    // the file from the table.
    std::optional<SaveResult> descargar();

    // NuevoExe: a row with a new key, the path, not ticked, no process id and
    // an empty window state (normal), appended. Nothing when the list is full.
    std::optional<std::size_t> nuevo(const std::string& ruta);
    // EliminarExe: the rows with that key go; a running program is no longer
    // tracked. False when there was none.
    bool eliminar(const std::string& clave);
    void marcar(const std::string& clave, bool ticked);
    void fijarEstado(const std::string& clave, int digito);

    const ProgramaExe* porClave(const std::string& clave) const;

    // AbrirExe of the row with that key: message 20's case when it has a
    // process id; otherwise the program is started with its window-state
    // digit + 1 and its pid stored.
    InicioExe AbrirExe(const std::string& clave, platform::Shell& shell,
                       platform::WindowSystem& windows);
    // CerrarExe of the first row with that path: its process's windows (and
    // its descendants') are asked to close and the pid is cleared, whatever
    // follows. A process that ended is not looked at again.
    CierreExe CerrarExe(const std::string& ruta, platform::Shell& shell,
                        platform::WindowSystem& windows);

    // The keys of the ticked rows, in list order.
    std::vector<std::string> marcados() const;
    // The paths of the rows with a process id, in order (CerrarExeFin).
    std::vector<std::string> enCurso() const;
    // The process ids of the running programs (hide-all).
    std::vector<std::uint32_t> procesos() const;

  private:
    ProgramaExe* fila(const std::string& clave);

    ExeIniStore store_;
    ListaExe lista_;
    bool tablaCargada_ = false;
    std::uint16_t contadorClaves_ = 0;
};

// The window-state digit of a row: 0, 1 or 2; empty and anything else count as 0.
int digitoEstado(const std::string& windowState);

}  // namespace tarvelo::programs
