#pragma once

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>

#include "app/frmPpal.h"
#include "platform/WindowSystem.h"

// The main window's list of browser windows, as the window tests read it.
namespace tarvelo::test {

inline QTreeWidget* listaResultados(frmPpal& ppal) {
    return ppal.findChild<QTreeWidget*>(QStringLiteral("lsvResultados"));
}

// The tlbWndSel button of the key ("Ocultar", "Minimizar"...).
inline QAction* botonVentanas(frmPpal& ppal, const char* clave) {
    return ppal.findChild<QToolBar*>(QStringLiteral("tlbWndSel"))
        ->findChild<QAction*>(QLatin1String(clave));
}

// The row of the window, found by the id in its hidden second column.
inline QTreeWidgetItem* filaDeVentana(frmPpal& ppal, platform::WindowId id) {
    const auto items = listaResultados(ppal)->findItems(QString::number(id), Qt::MatchExactly, 1);
    return items.isEmpty() ? nullptr : items.front();
}

}  // namespace tarvelo::test
