#include "window/ImagenSvg.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

// The resources live in a static library; they must be registered by hand.
static void initTarveloAppResources() {
    Q_INIT_RESOURCE(tarvelo_app);
}

namespace tarvelo {

void cargarRecursosApp() {
    static const bool done = (initTarveloAppResources(), true);
    (void)done;
}

ImagenSvg::ImagenSvg(const QString& resource, QWidget* parent)
    : QWidget(parent), renderer_(new QSvgRenderer(this)) {
    cargarRecursosApp();
    renderer_->setAspectRatioMode(Qt::IgnoreAspectRatio);
    setImagen(resource);
}

void ImagenSvg::setImagen(const QString& resource) {
    resource_ = resource;
    renderer_->load(resource);
    update();
}

void ImagenSvg::setBorde(bool borde) {
    if (borde_ == borde)
        return;
    borde_ = borde;
    update();
}

void ImagenSvg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A command the desktop cannot do shows faint.
    if (!isEnabled())
        p.setOpacity(0.35);
    renderer_->render(&p, QRectF(rect()));
    if (borde_) {
        p.setPen(QPen(palette().color(QPalette::WindowText), 0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// The border shows at once, before whatever the press or the click runs.
void ImagenSvg::mousePressEvent(QMouseEvent* event) {
    if (!pulsable_) {
        QWidget::mousePressEvent(event);
        return;
    }
    setBorde(true);
    repaint();
    QCoreApplication::processEvents();
    event->accept();
}

void ImagenSvg::mouseReleaseEvent(QMouseEvent* event) {
    if (!pulsable_) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    setBorde(false);
    repaint();
    QCoreApplication::processEvents();
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clic();
}

}  // namespace tarvelo
