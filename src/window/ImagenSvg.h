#pragma once

#include <QString>
#include <QWidget>

class QSvgRenderer;

// A picture control (img...) that draws an SVG of the program's resources
// stretched over its whole rectangle, crisp at any screen density. A pressable
// picture acts as a button: a single-line border while a mouse button is down
// on it, and a click when the left button comes up over it.
namespace tarvelo {

class ImagenSvg : public QWidget {
    Q_OBJECT
  public:
    explicit ImagenSvg(const QString& resource, QWidget* parent = nullptr);
    void setImagen(const QString& resource);
    QString imagen() const { return resource_; }

    void setPulsable(bool pulsable) { pulsable_ = pulsable; }
    // Border style: false none, true a single line.
    void setBorde(bool borde);
    bool borde() const { return borde_; }

  signals:
    void clic();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    QString resource_;
    QSvgRenderer* renderer_;
    bool pulsable_ = false;
    bool borde_ = false;
};

// Makes the pictures bundled with the windows available (":/app/...").
void cargarRecursosApp();

}  // namespace tarvelo
