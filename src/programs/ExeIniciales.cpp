/*
 * Connects the start-up program table to the user. It loads and saves the table's file, starts and
 * closes programs, and turns each outcome into a message box or a label text from the run's
 * message texts. The real work is TablaExe's; these methods choose which message, if any, a result
 * calls for, and stay silent where nothing went wrong.
 */
#include "programs/ExeIniciales.h"

#include <QLabel>

#include <filesystem>
#include <memory>

#include "browser/AperturaPaginas.h"
#include "common/SafeFile.h"
#include "lang/Textos.h"
#include "window/Espera.h"

namespace tarvelo {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// How long a failure to close stays readable in the closing window.
constexpr int kPausaFallo = 500;

}  // namespace

ExeIniciales::ExeIniciales(const Ejecucion& run, Dialogos& dialogos)
    : run_(run), dialogos_(dialogos), tabla_(run.dataDir / std::string(programs::kExeIniFile)) {}

void ExeIniciales::cargar(QWidget* parent) {
    const programs::ExeIniLoad r = tabla_.cargar();
    if (!r.damaged())
        return;
    const Textos t(run_);
    // The copy takes the first free name, as the save will make it.
    const std::filesystem::path archivo = tabla_.archivo().file();
    const std::filesystem::path copia = nextBackupPath(archivo);
    // The message gives the copy's name, then each problem on a line of its own.
    QString texto = t.campoMensaje(108, 0) + QLatin1Char('\n') + q(copia.string());
    for (const std::string& p : r.problems)
        texto += QLatin1Char('\n') + q(p);
    dialogos_.aviso(parent, texto, t.campoMensaje(108, 1));
}

void ExeIniciales::descargar(QWidget* parent) {
    const std::optional<SaveResult> r = tabla_.descargar();
    // No result and a successful save both stay silent.
    if (!r || r->ok)
        return;
    const Textos t(run_);
    dialogos_.critico(parent,
                      t.campoMensaje(110, 0) + QLatin1Char('\n') +
                          q(tabla_.archivo().file().string()) + QLatin1Char('\n') + q(r->error),
                      t.campoMensaje(110, 1));
}

std::uint8_t ExeIniciales::AbrirExeIniciales(QWidget* parent) {
    // The 8-bit count holds as long as the table keeps to kMaxProgramas rows.
    std::uint8_t cuenta = 0;
    // Every ticked program counts, started or not.
    for (const std::string& clave : tabla_.marcados()) {
        ++cuenta;
        AbrirExe(q(clave), parent);
    }
    return cuenta;
}

void ExeIniciales::AbrirExe(const QString& clave, QWidget* parent) {
    const Textos t(run_);
    const programs::ProgramaExe* fila = tabla_.porClave(clave.toStdString());
    if (!fila)
        return;
    const QString ruta = q(fila->path);
    // Without a shell or window system nothing can be started, so the user is warned rather than
    // nothing happening.
    if (!run_.shell || !run_.windowSystem) {
        dialogos_.aviso(parent,
                        t.campoMensaje(111, 0) + QLatin1Char('\n') + ruta +
                            QStringLiteral("\nno window system"),
                        t.campoMensaje(111, 1));
        return;
    }
    programs::InicioExe r = tabla_.AbrirExe(clave.toStdString(), *run_.shell, *run_.windowSystem);
    switch (r.estado) {
        // A row that vanished stays silent, like a missing row above.
        case programs::InicioExe::Estado::SinFila:
            return;
        case programs::InicioExe::Estado::YaCorre:
            dialogos_.informacion(parent, t.campoMensaje(20, 0), t.campoMensaje(20, 1));
            return;
        case programs::InicioExe::Estado::NoIniciado:
            dialogos_.aviso(
                parent,
                t.campoMensaje(111, 0) + QLatin1Char('\n') + ruta + QLatin1Char('\n') + q(r.motivo),
                t.campoMensaje(111, 1));
            return;
        case programs::InicioExe::Estado::Iniciado:
            // The follow-up is handed seguimientos_, which lasts for the whole run.
            if (r.seguimiento)
                seguirEstadoVentana(std::move(*r.seguimiento), &seguimientos_);
            return;
    }
}

void ExeIniciales::CerrarExe(const QString& ruta, QWidget* parent, QLabel* lblError) {
    if (!run_.shell || !run_.windowSystem)
        return;
    const programs::CierreExe r =
        tabla_.CerrarExe(ruta.toStdString(), *run_.shell, *run_.windowSystem);
    // Only a program with no window to close is reported; the other outcomes stay silent.
    if (r.estado != programs::CierreExe::Estado::SinVentana)
        return;
    const Textos t(run_);
    const QString texto = t.campoMensaje(21, 0) + QLatin1Char('\n') + t.campoMensaje(21, 1) +
                          q(r.motivo) + QLatin1Char('\n') + ruta;
    if (lblError) {
        lblError->setText(texto);
        // repaint draws at once rather than waiting for the event loop, and the pause then keeps
        // the text readable.
        lblError->repaint();
        EsperarSinEntrada(kPausaFallo);
    } else {
        dialogos_.informacion(parent, texto, t.campoMensaje(21, 2));
    }
}

void ExeIniciales::CerrarExeFin(QLabel* lblError) {
    for (const std::string& ruta : tabla_.enCurso())
        CerrarExe(q(ruta), lblError ? lblError->window() : nullptr, lblError);
}

}  // namespace tarvelo
