#pragma once

#include <QEvent>
#include <QObject>

#include <QPoint>

#include <array>
#include <optional>

#include "window/AutoExtensible.h"
#include "window/LayoutPpal.h"

class QDropEvent;
class QMouseEvent;
class QWidget;

namespace tarvelo {

namespace platform {
class WindowSystem;
}

class ImagenSvg;

// What the title strip asks of the main window beyond its widget.
class AccionesBarra {
  public:
    virtual ~AccionesBarra() = default;
    // Where the window's controls lie now, in twips.
    virtual const window::ControlesPpal& controles() const = 0;
    // The controls laid out for the window's new height.
    virtual void AcomodarAlto(int alto) = 0;
    // A new page or folder, the address given (a dropped link or file).
    virtual void Nueva(const QString& tipo, const QString& nombre) = 0;
    virtual void ConfirmarSalida() = 0;
    // A file dropped with Ctrl, opened in the browser maximised.
    virtual void abrirArchivo(const QString& archivo) = 0;
    // Mini-toolbar icons 2 to 9: the commands of the browser windows.
    virtual void comandoMiniTB(int indice) = 0;
};

// The main window's title strip at work: the collapse to the strip and the
// extension back, the pointer check of the keyboard timer, the mini toolbar
// (one icon shown under the pointer, clicks on icons 2 to 9 command the
// browser windows, links dropped on icon 1 become pages) and the four
// control buttons (full width, minimise, maximise or restore, close).
class BarraPpal : public QObject {
    Q_OBJECT
  public:
    // windows: the window system that sets the window on top; none without X.
    BarraPpal(QWidget& ppal, AccionesBarra& acciones, platform::WindowSystem* windows);

    // Collapses the extended window or extends the collapsed one, in about
    // fifty height steps; nothing while maximised, minimised or running.
    void ExtenderContraer();
    // Before a dialog, the search window or the browser comes up: collapses
    // the window when it is taller than 400 twips.
    void contraerSiExtendida();
    // The pointer check: icons and highlights hidden once the pointer has
    // left them, the window collapsed once it has left the window.
    void VigilarPuntero();
    // x in twips from the title picture's left edge.
    void MostrarMiniTB(int x);
    // x, y in twips relative to the control-button picture.
    void ResaltarControles(int x, int y);

    void clicControl(int indice);
    void clicMiniTB(int indice);
    // A drop on icon 1: with Ctrl alone the last dropped file opens in the
    // browser; otherwise the link (or, without text, the last file) becomes
    // a new page.
    void soltarEnIcono1(QDropEvent* e);

    const window::AutoExtensible& estado() const { return estado_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    window::EstadoVentana estadoVentana() const;
    void aplicarCambio(const window::CambioVentana& c);
    void aplicarAspecto();
    void PonerEncima(bool on);
    void minimizar();
    ImagenSvg* imagen(const QString& nombre) const;
    bool arrastrarTitulo(QMouseEvent* e, QEvent::Type tipo);

    QWidget& ppal_;
    AccionesBarra& acciones_;
    platform::WindowSystem* windows_;
    window::AutoExtensible estado_;
    ImagenSvg* imgTitulo_;
    ImagenSvg* imgTituloSF_;
    ImagenSvg* imgControles_;
    std::array<ImagenSvg*, 4> imgControls_{};
    std::array<ImagenSvg*, 10> imgMiniTB_{};
    // A left-button drag of the title that the window manager did not take
    // over: the window follows the pointer itself.
    struct Arrastre {
        QPoint puntero;  // where the button went down, on the screen
        QPoint ventana;  // where the window was then
    };
    std::optional<Arrastre> arrastre_;
};

}  // namespace tarvelo
