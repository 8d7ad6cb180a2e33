#pragma once

#include <QString>
#include <QWidget>

class QSvgRenderer;

// A picture control (img...) that draws an SVG of the program's resources
// stretched over its whole rectangle, crisp at any screen density.
namespace tarvelo {

class ImagenSvg : public QWidget {
    Q_OBJECT
  public:
    explicit ImagenSvg(const QString& resource, QWidget* parent = nullptr);
    void setImagen(const QString& resource);
    QString imagen() const { return resource_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QString resource_;
    QSvgRenderer* renderer_;
};

// Makes the pictures bundled with the windows available (":/app/...").
void cargarRecursosApp();

}  // namespace tarvelo
