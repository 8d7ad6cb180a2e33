#include "window/ImagenSvg.h"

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

void ImagenSvg::paintEvent(QPaintEvent*) {
    QPainter p(this);
    renderer_->render(&p, QRectF(rect()));
}

}  // namespace tarvelo
