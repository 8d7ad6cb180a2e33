#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <optional>

#include "window/PosVentanas.h"

class QLabel;
class QWidget;

// The drawn title of Tarvelo's dialogs and the window-manager side of it: the
// windows have no system caption, draw their own title strip (an active and an
// inactive picture and a label with the caption), move by a left-button drag
// of the title and keep their place in PosVentanas.
namespace tarvelo {

class ImagenSvg;

// Takes the system frame and caption away (call before the window is shown).
void QuitarMarco(QWidget* window);
// Without a system caption there is no system menu on X11; what remains is to
// tell the window manager that the window offers no maximise command.
void DeshabilitarMenuSistema(QWidget* window);
// Hands the move over to the window manager until the button is released.
void ArrastrarVentana(QWidget* window);
// The title look follows activation: "imgTítuloSF" (and the main window's
// filler "imgTitAdicSF") is shown while the window is inactive, hidden while
// it is active. Restore removes that again.
void InstalarProcVentana(QWidget* window);
void RestaurarProcVentana(QWidget* window);

class DialogChrome : public QObject {
    Q_OBJECT
  public:
    struct Opciones {
        int posVentana = -1;                // entry of PosVentanas, -1 for none
        bool tituloInactivo = true;         // has imgTítuloSF
        bool arrastrable = true;            // moves by the title
        QPoint posEtiqueta{30, 30};         // lblTitulo's left and top, twips
        PosVentanas* posiciones = nullptr;  // the run's PosVentanas
    };

    // Creates imgTitulo (tooltip "0040"), imgTítuloSF and lblTitulo at the top
    // of the dialog, to be created with the dialog's other controls.
    static DialogChrome* crear(QWidget* dialog, const Opciones& opciones);
    static DialogChrome* crear(QWidget* dialog) { return crear(dialog, Opciones{}); }

    // The load steps that follow TraducirForm: frameless, no maximise, the
    // caption copied to lblTitulo, placed at its PosVentanas entry, raised,
    // activation look installed. Its position goes back to PosVentanas
    // whenever the dialog is hidden or closed.
    void cargar();

    QWidget* imgTitulo() const;
    QWidget* imgTituloSF() const;
    QLabel* lblTitulo() const { return lblTitulo_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    DialogChrome(QWidget* dialog, const Opciones& opciones);
    void ajustarAncho();
    void guardarPosicion();

    QWidget* dialog_;
    Opciones opciones_;
    ImagenSvg* imgTitulo_ = nullptr;
    ImagenSvg* imgTituloSF_ = nullptr;
    QLabel* lblTitulo_ = nullptr;
    bool mostrado_ = false;
    std::optional<QPoint> objetivo_;  // the PosVentanas place, until the user moves it
    int reintentos_ = 3;
    struct Arrastre {
        QPoint puntero;  // where the left button went down, on the screen
        QPoint ventana;  // where the window was then
    };
    std::optional<Arrastre> arrastre_;
};

}  // namespace tarvelo
