/*
 * Converts between twips and pixels using the primary screen's logical DPI per axis. It falls back
 * to 96 when there is no screen or the DPI is not positive. The screen is read on every call, so
 * conversions follow the current DPI.
 */
#include "window/Twips.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace tarvelo::twips {

namespace {
double dpi(bool horizontal) {
    const QScreen* s = QGuiApplication::primaryScreen();
    const double d = s ? (horizontal ? s->logicalDotsPerInchX() : s->logicalDotsPerInchY()) : 96.0;
    return d > 0 ? d : 96.0;
}
}  // namespace

double porPixelX() {
    return 1440.0 / dpi(true);
}
double porPixelY() {
    return 1440.0 / dpi(false);
}

int aPixelesX(double t) {
    return static_cast<int>(std::lround(t / porPixelX()));
}
int aPixelesY(double t) {
    return static_cast<int>(std::lround(t / porPixelY()));
}

QPoint aPixeles(double left, double top) {
    return {aPixelesX(left), aPixelesY(top)};
}

QSize aPixeles(QSize s) {
    return {aPixelesX(s.width()), aPixelesY(s.height())};
}

// Width and height are rounded on their own rather than derived from rounded edges.
QRect aPixeles(double left, double top, double width, double height) {
    return {aPixelesX(left), aPixelesY(top), aPixelesX(width), aPixelesY(height)};
}

int deX(int px) {
    return static_cast<int>(std::lround(px * porPixelX()));
}
int deY(int px) {
    return static_cast<int>(std::lround(px * porPixelY()));
}

}  // namespace tarvelo::twips
