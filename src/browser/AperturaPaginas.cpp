#include "browser/AperturaPaginas.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

#include "app/Aplicacion.h"
#include "app/MessageBox.h"
#include "browser/Navegador.h"
#include "lang/Textos.h"

namespace tarvelo {

namespace {

AperturaPaginas::Lanzador& lanzadorDePrueba() {
    static AperturaPaginas::Lanzador f;
    return f;
}

// Polls the follow-up until the new window got its state or the time is up,
// then goes away.
void seguir(browser::ShowStateFollowUp seguimiento) {
    auto* timer = new QTimer(QCoreApplication::instance());
    auto estado = std::make_shared<browser::ShowStateFollowUp>(std::move(seguimiento));
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, estado] {
        if (estado->poll(browser::ShowStateFollowUp::Clock::now()) !=
            browser::ShowStateFollowUp::Resultado::Pendiente)
            timer->deleteLater();
    });
    timer->start();
}

}  // namespace

void AperturaPaginas::setLanzador(Lanzador lanzador) {
    lanzadorDePrueba() = std::move(lanzador);
}

void AperturaPaginas::abrir(QWidget* parent, const QString& address, int digito) {
    const std::string direccion = address.toStdString();
    if (!browser::direccionAceptable(direccion)) {
        MessageBox::aviso(parent, campoMensaje(107, 0), campoMensaje(107, 1));
        return;
    }
    if (lanzadorDePrueba()) {
        lanzadorDePrueba()(address, digito);
    } else if (app().shell && app().windowSystem) {
        browser::Navegador navegador{app().rutaNavegador, app().claseNavegador};
        browser::ResultadoPagina r =
            browser::LanzarPagina(*app().shell, *app().windowSystem, navegador, direccion, digito);
        if (r.lanzamiento.seguimiento)
            seguir(std::move(*r.lanzamiento.seguimiento));
    }
    QCoreApplication::processEvents();
}

}  // namespace tarvelo
