/*
 * Sets the always-show-tooltips attribute on the window and every current descendant; later
 * children miss it.
 */
#include "window/Globos.h"

#include <QWidget>

namespace tarvelo {

void globosSiempre(QWidget* ventana) {
    ventana->setAttribute(Qt::WA_AlwaysShowToolTips);
    for (QWidget* w : ventana->findChildren<QWidget*>())
        w->setAttribute(Qt::WA_AlwaysShowToolTips);
}

}  // namespace tarvelo
