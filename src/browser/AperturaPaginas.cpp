/*
 * Opens browser pages and tracks the window each launch brings up. abrir checks the address, keeps
 * the caller's callback for the length of one launch, and lanzar starts the browser. When the
 * launch returns a show-state follow-up, seguirEstadoVentana polls it until it settles.
 */
#include "browser/AperturaPaginas.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

#include "browser/Navegador.h"
#include "lang/Textos.h"

namespace tarvelo {

// Polls every 100 ms until the result is no longer Pendiente, then deletes the timer; the callback
// runs only on Aplicado. The follow-up sits in a shared_ptr because the connected lambda must be
// copyable. The owner deletes a timer still running.
void seguirEstadoVentana(browser::ShowStateFollowUp seguimiento, QObject* owner,
                         AlEncontrarVentana alEncontrar) {
    auto* timer = new QTimer(owner);
    auto estado = std::make_shared<browser::ShowStateFollowUp>(std::move(seguimiento));
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer,
                     [timer, estado, alEncontrar = std::move(alEncontrar)] {
                         const auto r = estado->poll(browser::ShowStateFollowUp::Clock::now());
                         if (r == browser::ShowStateFollowUp::Resultado::Pendiente)
                             return;
                         timer->deleteLater();
                         if (r == browser::ShowStateFollowUp::Resultado::Aplicado && alEncontrar)
                             alEncontrar(estado->ventana());
                     });
    timer->start();
}

void AperturaPaginas::abrir(QWidget* parent, const QString& address, int digito,
                            AlEncontrarVentana alEncontrar) {
    const std::string direccion = address.toStdString();
    // A rejected address shows message 107 and launches nothing.
    if (!browser::direccionAceptable(direccion)) {
        const Textos t(run_);
        dialogos_.aviso(parent, t.campoMensaje(107, 0), t.campoMensaje(107, 1));
        return;
    }
    // The callback is held only during lanzar, which takes it through tomarAlEncontrar; clearing
    // it afterwards keeps a later launch from reusing it.
    alEncontrar_ = std::move(alEncontrar);
    lanzar(direccion, digito);
    alEncontrar_ = {};
    QCoreApplication::processEvents();
}

void AperturaPaginas::lanzar(const std::string& direccion, int digito) {
    // Without a shell or a window system no page opens and nothing is reported.
    if (!run_.shell || !run_.windowSystem)
        return;
    const browser::Navegador navegador{run_.rutaNavegador, run_.claseNavegador};
    browser::ResultadoPagina r =
        browser::LanzarPagina(*run_.shell, *run_.windowSystem, navegador, direccion, digito);
    if (r.lanzamiento.seguimiento)
        seguirEstadoVentana(std::move(*r.lanzamiento.seguimiento), QCoreApplication::instance(),
                            tomarAlEncontrar());
}

}  // namespace tarvelo
