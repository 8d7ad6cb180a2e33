#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>

#include "app/frmPpal.h"

namespace tarvelo::test {

// Presses Ctrl+Shift+X on the display for real (XTest, through xdotool) and
// runs the main window's keyboard timer, a tick every 200 ms of its clock,
// until the window shows again; false when it does not within the deadline.
inline bool revelarTodoConTecla(frmPpal& ppal, int plazoMs) {
    if (QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("key"), QStringLiteral("ctrl+shift+x")}) != 0)
        return false;
    double t = 100;
    const QDeadlineTimer limite(plazoMs);
    while (!ppal.isVisible() && !limite.hasExpired()) {
        QCoreApplication::processEvents();
        ppal.tickTeclado(t += 0.2);
        QTest::qWait(20);
    }
    return ppal.isVisible();
}

}  // namespace tarvelo::test
