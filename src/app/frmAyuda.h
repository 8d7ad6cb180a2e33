#pragma once

#include <QWidget>

#include "settings/Ejecucion.h"

class QTextBrowser;
class QUrl;

namespace tarvelo {

class AperturaPaginas;

// The help window: the help document of the current language at the section
// of a help context (the window F1 was pressed in, or the Help command). One
// window serves every request: a further one brings it to the front at the
// section asked for. Links that leave the document open in the browser.
class frmAyuda : public QWidget {
    Q_OBJECT
  public:
    // The window, made on first use; its owner is the main window when there
    // is one, so that it stays above that always-on-top bar.
    static frmAyuda* mostrar(const Ejecucion& run, AperturaPaginas& paginas, int contexto);
    static frmAyuda* abierta();

    // The section shown last: the context id of the request.
    int contexto() const { return contexto_; }
    QTextBrowser* navegador() const { return navegador_; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    frmAyuda(const Ejecucion& run, AperturaPaginas& paginas, QWidget* parent);
    void cargar();
    void irA(int contexto);
    void enlace(const QUrl& url);

    const Ejecucion& run_;
    AperturaPaginas& paginas_;
    QTextBrowser* navegador_ = nullptr;
    std::string idioma_;  // the language of the document shown
    int contexto_ = 0;
};

}  // namespace tarvelo
