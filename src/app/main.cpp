// tarvelo: the windowed program.

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>
#include <csignal>

#include "app/Arranque.h"
#include "app/Programa.h"
#include "app/Sesion.h"
#include "window/DialogosQt.h"

namespace {

int senalPipe[2] = {-1, -1};
volatile std::sig_atomic_t senalFin = 0;

void alTerminar(int) {
    senalFin = 1;
    const char c = 1;
    [[maybe_unused]] const auto n = ::write(senalPipe[1], &c, 1);
}

// SIGTERM, SIGINT and SIGHUP (the session ending, Ctrl+C) close the main
// window as the window manager would, so the files are saved on the way out.
void cerrarConSenales(tarvelo::Programa& programa) {
    if (::pipe2(senalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(senalPipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [&programa] {
        char buffer[16];
        while (::read(senalPipe[0], buffer, sizeof buffer) > 0) {
        }
        programa.pedirFin();
        if (!programa.ppal())
            QCoreApplication::quit();
    });
    programa.setSenalDeFin([] { return senalFin != 0; });
    struct sigaction sa = {};
    sa.sa_handler = alTerminar;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(s, &sa, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN);  // a save past a file-size limit fails with EFBIG and is told
    // Under a Wayland session Tarvelo runs as an X11 client, since it commands
    // X11 windows; a platform the user chose is kept.
    if (tarvelo::esSesionWayland() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    // Gives every window the class by which a second start finds the first.
    QApplication::setApplicationName(QString::fromLatin1(tarvelo::kClaseVentanas));
    QApplication::setApplicationVersion(QStringLiteral(TARVELO_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral(TARVELO_APP_ID));

    tarvelo::DialogosQt dialogos;
    tarvelo::Programa programa(dialogos);
    cerrarConSenales(programa);
    const tarvelo::ResultadoArranque inicio = tarvelo::Main(programa);
    if (!inicio.continuar)
        return inicio.codigoSalida;
    return application.exec();
}
