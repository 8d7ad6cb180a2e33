#pragma once

#include <QAbstractItemView>
#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace tarvelo::test {

// A right click on an entry of a list, as a first click (a press) or as a
// quick second one, which Qt hands to the view as a double click alone.
inline void clicDerecho(QAbstractItemView* vista, const QModelIndex& entrada,
                        bool segundo = false) {
    const QPoint p = vista->visualRect(entrada).center();
    if (!segundo) {
        QTest::mouseClick(vista->viewport(), Qt::RightButton, {}, p);
        return;
    }
    QMouseEvent e(QEvent::MouseButtonDblClick, p, vista->viewport()->mapToGlobal(p),
                  Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(vista->viewport(), &e);
}

}  // namespace tarvelo::test
