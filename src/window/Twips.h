#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Positions and sizes are kept in twips (1/1440 inch) and converted to pixels
// only here, at the edge: twips per pixel = 1440 / the primary screen's
// logical dots per inch, per axis (15 at 96 dpi).
namespace tarvelo::twips {

double porPixelX();
double porPixelY();

int aPixelesX(double twips);
int aPixelesY(double twips);
QPoint aPixeles(double left, double top);
QSize aPixeles(QSize sizeTwips);
QRect aPixeles(double left, double top, double width, double height);

// Pixels back to whole twips (rounded).
int deX(int px);
int deY(int px);

}  // namespace tarvelo::twips
