/*
 * Keeps the run's table of start-up programs and starts or closes them. `TablaExe` wraps an
 * `ExeIniStore`. `cargar` fills `lista_` from the file until `descargar` has run once, and later
 * unloads write the table back. `nuevo`, `eliminar`, `marcar` and `fijarEstado` edit rows by key,
 * and `fila` finds rows for them. `AbrirExe` turns a row's path into an argument vector with
 * `argumentosPrograma`, launches it and stores the pid in the row. `CerrarExe` finds a row by
 * path, clears that pid and closes the process's windows.
 */
#include "programs/TablaExe.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <system_error>

#include "programs/EntradaEscritorio.h"

namespace fs = std::filesystem;

namespace tarvelo::programs {

namespace {

// Used only with 16-bit counter values, so the text is at most "FFFF".
std::string hex(unsigned n) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%X", n);
    return buf;
}

}  // namespace

int digitoEstado(const std::string& windowState) {
    if (windowState == "1")
        return 1;
    if (windowState == "2")
        return 2;
    return 0;
}

std::optional<std::vector<std::string>> argumentosPrograma(const std::string& ruta,
                                                           std::string* motivo) {
    // Each failure path stores its reason through `motivo`, when one is given, and returns no
    // vector.
    auto fallo = [motivo](std::string texto) -> std::optional<std::vector<std::string>> {
        if (motivo)
            *motivo = std::move(texto);
        return std::nullopt;
    };
    if (esEntradaEscritorio(ruta)) {
        std::string error;
        auto entrada = leerEntradaEscritorio(ruta, &error);
        if (!entrada)
            return fallo(error);
        return entrada->argv;
    }
    // The `error_code` overload does not throw; a missing path yields a "not found" status, which
    // `exists` reports as false.
    std::error_code ec;
    const auto status = fs::status(ruta, ec);
    if (!fs::exists(status))
        return fallo("the file does not exist (moved or deleted?)");
    if (!fs::is_regular_file(status))
        return fallo("it is no file");
    // `access` with `X_OK` checks the execute bit for the calling process's real user.
    if (::access(ruta.c_str(), X_OK) != 0)
        return fallo("the file is not executable");
    return std::vector<std::string>{ruta};
}

TablaExe::TablaExe(fs::path archivo) : store_(std::move(archivo)) {}

ExeIniLoad TablaExe::cargar() {
    // Once the first unload has set the flag, the table in memory is the truth, and the file is
    // not read again.
    if (tablaCargada_)
        return {};
    ExeIniLoad r = store_.leerLista();
    if (r.missing) {
        // The read leaves an empty file behind, as a first start does.
        store_.guardarExeIni({});
    }
    // CargarTabla: an empty list leaves the table as it was.
    if (!r.lista.empty()) {
        // Rows read from the file start with no process id, so none counts as running in this run
        // until `AbrirExe` starts it.
        lista_ = r.lista;
        for (auto& p : lista_)
            p.processId.reset();
    }
    return r;
}

std::optional<SaveResult> TablaExe::descargar() {
    if (!tablaCargada_) {
        tablaCargada_ = true;
        return std::nullopt;
    }
    return store_.guardarExeIni(lista_);
}

std::optional<std::size_t> TablaExe::nuevo(const std::string& ruta) {
    if (lista_.size() >= kMaxProgramas)
        return std::nullopt;
    auto tomada = [this](const std::string& k) { return porClave(k) != nullptr; };
    // The key is "E" plus the counter + 1 in hex; for example, a counter of 9 gives "EA". While
    // that key is taken, the counter advances and the next value is tried. The counter then moves
    // past the key used, so a free "EA" leaves it at 10.
    std::string clave = "E" + hex(static_cast<std::uint16_t>(contadorClaves_ + 1));
    while (tomada(clave)) {
        ++contadorClaves_;
        clave = "E" + hex(contadorClaves_);
    }
    ++contadorClaves_;
    ProgramaExe p;
    p.key = clave;
    p.path = ruta;
    lista_.push_back(std::move(p));
    return lista_.size() - 1;
}

bool TablaExe::eliminar(const std::string& clave) {
    const auto antes = lista_.size();
    // Every row with that key is removed, not only the first.
    std::erase_if(lista_, [&](const ProgramaExe& p) { return p.key == clave; });
    return lista_.size() != antes;
}

ProgramaExe* TablaExe::fila(const std::string& clave) {
    auto it = std::find_if(lista_.begin(), lista_.end(),
                           [&](const ProgramaExe& p) { return p.key == clave; });
    // The pointer goes into `lista_`, so it is valid only until the next append or erase.
    return it == lista_.end() ? nullptr : &*it;
}

const ProgramaExe* TablaExe::porClave(const std::string& clave) const {
    // Reuses the non-const lookup; nothing is changed through it.
    return const_cast<TablaExe*>(this)->fila(clave);
}

void TablaExe::marcar(const std::string& clave, bool ticked) {
    if (ProgramaExe* p = fila(clave))
        p->ticked = ticked;
}

void TablaExe::fijarEstado(const std::string& clave, int digito) {
    if (ProgramaExe* p = fila(clave))
        p->windowState = std::to_string(std::clamp(digito, 0, 2));
}

InicioExe TablaExe::AbrirExe(const std::string& clave, platform::Shell& shell,
                             platform::WindowSystem& windows) {
    InicioExe r;
    ProgramaExe* p = fila(clave);
    if (!p)
        return r;
    if (p->processId) {
        r.estado = InicioExe::Estado::YaCorre;
        return r;
    }
    // This is set before `argumentosPrograma` runs, so each early return below reports
    // `NoIniciado` with the reason it wrote.
    r.estado = InicioExe::Estado::NoIniciado;
    const auto argv = argumentosPrograma(p->path, &r.motivo);
    if (!argv)
        return r;
    browser::Lanzamiento l =
        browser::LanzarProceso(shell, windows, *argv, digitoEstado(p->windowState) + 1);
    // A pid of 0 means nothing was started, and the row keeps no process id.
    if (l.pid == 0) {
        r.motivo = "the system could not start " + argv->front();
        return r;
    }
    p->processId = static_cast<long>(l.pid);
    r.estado = InicioExe::Estado::Iniciado;
    r.motivo.clear();
    r.seguimiento = std::move(l.seguimiento);
    return r;
}

CierreExe TablaExe::CerrarExe(const std::string& ruta, platform::Shell& shell,
                              platform::WindowSystem& windows) {
    CierreExe r;
    auto it = std::find_if(lista_.begin(), lista_.end(),
                           [&](const ProgramaExe& p) { return p.path == ruta; });
    if (it == lista_.end())
        return r;
    if (!it->processId) {
        r.estado = CierreExe::Estado::NoCorre;
        return r;
    }
    const auto pid = static_cast<std::uint32_t>(*it->processId);
    // A process that ended may have given its id to another program, which
    // is not Tarvelo's to close.
    const bool vive = shell.isRunning(pid);
    const auto ventanas =
        vive ? windows.windowsOfProcess(pid) : std::vector<platform::WindowInfo>{};
    // The pid is cleared before any window is closed, whatever the outcome, so the row counts as
    // not running afterwards.
    it->processId.reset();
    for (const auto& v : ventanas)
        windows.close(v.id);
    r.ventanas = ventanas.size();
    if (ventanas.empty()) {
        r.estado = CierreExe::Estado::SinVentana;
        r.motivo = vive ? "the program has no window open" : "the program has ended";
    } else {
        r.estado = CierreExe::Estado::Cerrado;
    }
    return r;
}

std::vector<std::string> TablaExe::marcados() const {
    std::vector<std::string> out;
    for (const auto& p : lista_)
        if (p.ticked)
            out.push_back(p.key);
    return out;
}

std::vector<std::string> TablaExe::enCurso() const {
    std::vector<std::string> out;
    for (const auto& p : lista_)
        if (p.processId)
            out.push_back(p.path);
    return out;
}

std::vector<std::uint32_t> TablaExe::procesos() const {
    std::vector<std::uint32_t> out;
    for (const auto& p : lista_)
        if (p.processId)
            out.push_back(static_cast<std::uint32_t>(*p.processId));
    return out;
}

}  // namespace tarvelo::programs
