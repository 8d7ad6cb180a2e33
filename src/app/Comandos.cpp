/*
 * Runs shell commands on top of Qt, each passing the run state (Ejecucion) on to a window or to
 * AperturaPaginas. Web addresses come from direccionComandoWeb, and help context ids are read from
 * a dynamic property searched up the parent chain.
 */
#include "app/Comandos.h"

#include <QApplication>
#include <QUrl>
#include <QWidget>

#include "app/ComandosWeb.h"
#include "app/Version.h"
#include "app/frmAbout.h"
#include "app/frmAyuda.h"
#include "browser/AperturaPaginas.h"
#include "lang/LanguageFiles.h"
#include "lang/TraducirForm.h"

namespace tarvelo {

void RecaptionarIdioma(Ejecucion& run) {
    run.flgCambioIdioma = true;
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // A name such as frmMenuPpal matches too, so those windows are translated in place instead
        // of closed.
        if (w->objectName().endsWith(QStringLiteral("Ppal"))) {
            TraducirForm(w, run);
        } else if (!w->objectName().isEmpty() && !w->inherits("QMenu")) {
            // Unloaded: the window is made again, in the new language, when opened.
            w->close();
        }
    }
}

void MostrarAyuda(const Ejecucion& run, AperturaPaginas& paginas, int contexto) {
    frmAyuda::mostrar(run, paginas, contexto);
}

bool AbrirComandoWeb(QWidget* parent, const Ejecucion& run, AperturaPaginas& paginas,
                     const QString& key) {
    const auto address =
        direccionComandoWeb(key.toStdString(), run.strWebBase, run.idiomaActual, TARVELO_VERSION);
    // An unknown key or no web site: nothing is opened.
    if (!address)
        return false;
    paginas.abrir(parent, QString::fromStdString(*address), 2);
    return true;
}

void MostrarAcercaDe(QWidget* parent, const Ejecucion& run) {
    // F1 in it opens the help at the part about the program.
    frmAbout::mostrar(parent, run)->setProperty(kPropiedadContextoAyuda, kAyudaAcercaDe);
}

int contextoAyudaDe(const QWidget* w) {
    // The first widget up the chain with a positive id wins, e.g. a control without the property
    // inside the About window gets 1000; a null widget gives 100.
    for (; w; w = w->parentWidget()) {
        bool ok = false;
        const int id = w->property(kPropiedadContextoAyuda).toInt(&ok);
        if (ok && id > 0)
            return id;
    }
    return 100;
}

}  // namespace tarvelo
