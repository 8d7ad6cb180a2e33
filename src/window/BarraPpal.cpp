#include "window/BarraPpal.h"

#include <QApplication>
#include <QCursor>
#include <QDropEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QUrl>
#include <QWindow>

#include "lang/TraducirForm.h"
#include "platform/WindowSystem.h"
#include "window/DialogChrome.h"
#include "window/ImagenSvg.h"
#include "window/LayoutPpal.h"
#include "window/Twips.h"

namespace tarvelo {

namespace {

// Taller than this, the window is extended: it collapses before other
// windows come up.
constexpr int kAltoExtendido = 400;

QRect pantalla() {
    return QGuiApplication::primaryScreen()->geometry();
}

// The last local file of a drop's file list.
QString ultimoArchivo(const QMimeData* datos) {
    QString ultimo;
    for (const QUrl& u : datos->urls())
        if (u.isLocalFile())
            ultimo = u.toLocalFile();
    return ultimo;
}

}  // namespace

BarraPpal::BarraPpal(QWidget& ppal, AccionesBarra& acciones, platform::WindowSystem* windows)
    : QObject(&ppal),
      ppal_(ppal),
      acciones_(acciones),
      windows_(windows),
      estado_(window::anchoNormal(acciones.controles())),
      imgTitulo_(imagen(QStringLiteral("imgTítulo"))),
      imgTituloSF_(imagen(QStringLiteral("imgTítuloSF"))),
      imgControles_(imagen(QStringLiteral("imgControles"))) {
    for (int i = 0; i < 4; ++i) {
        ImagenSvg* w = imagen(QStringLiteral("imgControls(%1)").arg(i));
        imgControls_[static_cast<std::size_t>(i)] = w;
        w->setPulsable(true);
        connect(w, &ImagenSvg::clic, this, [this, i] { clicControl(i); });
    }
    for (int i = 0; i < 10; ++i) {
        ImagenSvg* w = imagen(QStringLiteral("imgMiniTB(%1)").arg(i));
        imgMiniTB_[static_cast<std::size_t>(i)] = w;
        w->setPulsable(true);
        connect(w, &ImagenSvg::clic, this, [this, i] { clicMiniTB(i); });
    }
    // Moves over the strip count without a button held.
    for (QWidget* w : {static_cast<QWidget*>(imgTitulo_), static_cast<QWidget*>(imgTituloSF_),
                       static_cast<QWidget*>(imgControles_), static_cast<QWidget*>(imgMiniTB_[0])})
        w->setMouseTracking(true);
    imgTituloSF_->setAcceptDrops(true);
    imgMiniTB_[1]->setAcceptDrops(true);
    for (QWidget* w : {static_cast<QWidget*>(imgTitulo_), static_cast<QWidget*>(imgTituloSF_),
                       static_cast<QWidget*>(imgControles_), static_cast<QWidget*>(imgMiniTB_[0]),
                       static_cast<QWidget*>(imgMiniTB_[1])})
        w->installEventFilter(this);
    ppal_.installEventFilter(this);
}

ImagenSvg* BarraPpal::imagen(const QString& nombre) const {
    return ppal_.findChild<ImagenSvg*>(nombre, Qt::FindDirectChildrenOnly);
}

window::EstadoVentana BarraPpal::estadoVentana() const {
    if (ppal_.isMinimized())
        return window::EstadoVentana::Minimizada;
    if (ppal_.isMaximized())
        return window::EstadoVentana::Maximizada;
    return window::EstadoVentana::Normal;
}

// ---------------------------------------------------------------------------
// Collapse and extension

void BarraPpal::ExtenderContraer() {
    const auto plan =
        estado_.ExtenderContraer(estadoVentana(), twips::deY(ppal_.height()),
                                 twips::deY(pantalla().height()), twips::deY(ppal_.y()));
    if (!plan)
        return;
    for (std::size_t i = 1; i < imgControls_.size(); ++i)
        imgControls_[i]->setEnabled(false);
    if (plan->acomodarAlto)
        acciones_.AcomodarAlto(*plan->acomodarAlto);
    for (const std::int16_t alto : plan->alturas) {
        ppal_.resize(ppal_.width(), twips::aPixelesY(alto));
        // Each step reaches the screen; the user's input waits for the end.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    estado_.terminarExtenderContraer();
    for (std::size_t i = 1; i < imgControls_.size(); ++i)
        imgControls_[i]->setEnabled(true);
}

void BarraPpal::contraerSiExtendida() {
    if (twips::deY(ppal_.height()) > kAltoExtendido)
        ExtenderContraer();
}

void BarraPpal::VigilarPuntero() {
    const QRect g = ppal_.geometry();
    const window::Lugar ventana{twips::deX(g.x()), twips::deY(g.y()), twips::deX(g.width()),
                                twips::deY(g.height())};
    const QPoint p = QCursor::pos();
    const window::Vigilancia v =
        window::VigilarPuntero(acciones_.controles(), ventana, p.x(), p.y(), twips::porPixelX(),
                               twips::porPixelY(), estado_.flgExtendido());
    if (v.ocultarMiniTB)
        for (ImagenSvg* icono : imgMiniTB_)
            icono->hide();
    if (v.ocultarResaltados)
        ResaltarControles(0, 0);
    if (v.contraer)
        ExtenderContraer();
}

// ---------------------------------------------------------------------------
// The strip under the pointer

void BarraPpal::MostrarMiniTB(int x) {
    const std::optional<int> bajo = window::MostrarMiniTB(acciones_.controles(), x);
    for (std::size_t i = 0; i < imgMiniTB_.size(); ++i)
        imgMiniTB_[i]->setVisible(bajo && static_cast<std::size_t>(*bajo) == i);
}

void BarraPpal::ResaltarControles(int x, int y) {
    std::array<bool, 4> visibles{};
    for (std::size_t i = 0; i < imgControls_.size(); ++i)
        visibles[i] = !imgControls_[i]->isHidden();
    const std::array<bool, 4> nuevos =
        window::ResaltarControles(acciones_.controles(), x, y,
                                  estadoVentana() == window::EstadoVentana::Maximizada, visibles);
    for (std::size_t i = 0; i < imgControls_.size(); ++i)
        imgControls_[i]->setVisible(nuevos[i]);
}

bool BarraPpal::eventFilter(QObject* watched, QEvent* event) {
    const auto tipo = event->type();
    if (watched == &ppal_) {
        // The window manager can map the window again (a restore from a
        // task bar) without Qt's state following; the window is then no
        // longer minimised, which the state change below takes up.
        if (tipo == QEvent::Show && event->spontaneous() && ppal_.isMinimized())
            ppal_.setWindowState(ppal_.windowState() & ~Qt::WindowMinimized);
        // A restore from the minimised state keeps the size, so no resize
        // comes by itself; the resize handler still brings the program's
        // other windows back.
        if (tipo == QEvent::WindowStateChange &&
            (static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized) &&
            !ppal_.isMinimized()) {
            QResizeEvent r(ppal_.size(), ppal_.size());
            QCoreApplication::sendEvent(&ppal_, &r);
        }
        return false;
    }
    const bool raton = tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseMove ||
                       tipo == QEvent::MouseButtonRelease;
    if (raton && watched == imgTitulo_ && arrastrarTitulo(static_cast<QMouseEvent*>(event), tipo))
        return true;
    if (tipo == QEvent::MouseMove) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (watched == imgTitulo_ || watched == imgTituloSF_) {
            MostrarMiniTB(twips::deX(pos.x()));
        } else if (watched == imgControles_) {
            ResaltarControles(twips::deX(pos.x()), twips::deY(pos.y()));
        } else if (watched == imgMiniTB_[0]) {
            if (twips::deY(ppal_.height()) <= window::kAltoContraido)
                ExtenderContraer();
        }
        return false;
    }
    if (watched == imgTituloSF_ &&
        (tipo == QEvent::DragEnter || tipo == QEvent::DragMove || tipo == QEvent::Drop)) {
        // Dragged over the inactive title, the data only brings up icon 1
        // when it lies over that icon's span.
        auto* d = static_cast<QDropEvent*>(event);
        if (window::MostrarMiniTB(acciones_.controles(), twips::deX(d->position().toPoint().x())) ==
            1)
            imgMiniTB_[1]->show();
        if (tipo == QEvent::DragEnter)
            d->accept();
        else
            d->ignore();
        return true;
    }
    if (watched == imgMiniTB_[1] && (tipo == QEvent::DragEnter || tipo == QEvent::DragMove)) {
        auto* d = static_cast<QDropEvent*>(event);
        if (d->mimeData()->hasText() || d->mimeData()->hasUrls())
            d->acceptProposedAction();
        return true;
    }
    if (watched == imgMiniTB_[1] && tipo == QEvent::Drop) {
        soltarEnIcono1(static_cast<QDropEvent*>(event));
        return true;
    }
    return false;
}

// A left press on the title moves the window; the window manager takes the
// move over, unless the pointer still reaches the title with the button held.
bool BarraPpal::arrastrarTitulo(QMouseEvent* e, QEvent::Type tipo) {
    switch (tipo) {
        case QEvent::MouseButtonPress:
            if (e->button() != Qt::LeftButton)
                return false;
            arrastre_ = Arrastre{e->globalPosition().toPoint(), ppal_.pos()};
            ArrastrarVentana(&ppal_);
            return true;
        case QEvent::MouseMove:
            if (!arrastre_ || !(e->buttons() & Qt::LeftButton))
                return false;
            ppal_.move(arrastre_->ventana + e->globalPosition().toPoint() - arrastre_->puntero);
            return true;
        case QEvent::MouseButtonRelease:
            if (e->button() != Qt::LeftButton || !arrastre_)
                return false;
            arrastre_.reset();
            return true;
        default:
            return false;
    }
}

// ---------------------------------------------------------------------------
// Mini toolbar

void BarraPpal::clicMiniTB(int indice) {
    // Icon 0 works by the pointer alone, icon 1 takes drops.
    if (indice < 2)
        return;
    acciones_.comandoMiniTB(indice);
}

void BarraPpal::soltarEnIcono1(QDropEvent* e) {
    const QMimeData* datos = e->mimeData();
    const auto teclas =
        e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (teclas == Qt::ControlModifier) {
        const QString archivo = ultimoArchivo(datos);
        if (archivo.isEmpty())
            return;
        e->acceptProposedAction();
        acciones_.abrirArchivo(archivo);
        return;
    }
    // A file list also answers as text in Qt; only real text is a link.
    if (datos->hasFormat(QStringLiteral("text/plain"))) {
        const QString texto = datos->text();
        e->acceptProposedAction();
        acciones_.Nueva(QStringLiteral("P"), texto);
        contraerSiExtendida();
        return;
    }
    const QString archivo = ultimoArchivo(datos);
    if (archivo.isEmpty())
        return;
    e->acceptProposedAction();
    acciones_.Nueva(QStringLiteral("P"), archivo);
}

// ---------------------------------------------------------------------------
// Control buttons

void BarraPpal::clicControl(int indice) {
    imgControls_[static_cast<std::size_t>(indice)]->hide();
    const int pantallaAncho = twips::deX(pantalla().width());
    switch (indice) {
        case 0:
            if (auto c = estado_.clicAncho(estadoVentana(), twips::deX(ppal_.x()), pantallaAncho)) {
                aplicarAspecto();
                aplicarCambio(*c);
            }
            break;
        case 1:
            estado_.clicMinimizar();
            minimizar();
            break;
        case 2: {
            const window::CambioVentana c = estado_.clicMaximizarRestaurar(
                estadoVentana(), twips::deX(ppal_.normalGeometry().width()), pantallaAncho);
            aplicarAspecto();
            aplicarCambio(c);
            // Hidden while maximised; the pointer check hides it again once
            // the pointer is elsewhere.
            if (c.estado == window::EstadoVentana::Normal)
                imgControls_[0]->show();
            break;
        }
        case 3:
            acciones_.ConfirmarSalida();
            break;
        default:
            break;
    }
}

// The pictures of the control buttons come from the hidden picture holders.
void BarraPpal::aplicarAspecto() {
    const window::AspectoBotones& a = estado_.aspecto();
    const char* controles = a.controles == window::PicControles::MI  ? "imgControlesMI"
                            : a.controles == window::PicControles::R ? "imgControlesR"
                                                                     : "imgControlesMD";
    imgControles_->setImagen(imagen(QString::fromUtf8(controles))->imagen());
    const QString ancho = a.ancho == window::PicAncho::WidthMin ? QStringLiteral("imgWidthMin")
                                                                : QStringLiteral("imgWidthMax");
    imgControls_[0]->setImagen(imagen(ancho)->imagen());
    const ImagenSvg* maxRest =
        imagen(a.maxRest == window::PicMaxRest::Restaurar ? QStringLiteral("imgRestaurar")
                                                          : QStringLiteral("imgMaximizar"));
    imgControls_[2]->setImagen(maxRest->imagen());
    imgControls_[2]->setToolTip(maxRest->toolTip());
    // The caption id goes with the tooltip, so a language switch keeps it.
    imgControls_[2]->setProperty(kPropiedadTag, maxRest->property(kPropiedadTag));
    if (!a.control0Visible)
        imgControls_[0]->hide();
}

void BarraPpal::aplicarCambio(const window::CambioVentana& c) {
    if (c.encima)
        PonerEncima(*c.encima);
    if (c.estado == window::EstadoVentana::Maximizada)
        ppal_.showMaximized();
    else if (c.estado == window::EstadoVentana::Normal)
        ppal_.showNormal();
    if (c.ancho)
        ppal_.resize(twips::aPixelesX(*c.ancho), ppal_.height());
    if (c.left)
        ppal_.move(twips::aPixelesX(*c.left), ppal_.y());
}

void BarraPpal::PonerEncima(bool on) {
    // Qt's own flag decides at the next mapping; the window manager is told now.
    if (QWindow* w = ppal_.windowHandle())
        w->setFlag(Qt::WindowStaysOnTopHint, on);
    if (windows_)
        windows_->setTopmost(static_cast<platform::WindowId>(ppal_.winId()), on);
}

// The other windows go with the main window and come back with it through
// the resize handler.
void BarraPpal::minimizar() {
    ppal_.showMinimized();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &ppal_ && w->isVisible() && w->windowTitle() != ppal_.windowTitle())
            w->hide();
}

}  // namespace tarvelo
