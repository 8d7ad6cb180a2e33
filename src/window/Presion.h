#pragma once

#include <QEvent>
#include <QMouseEvent>

namespace tarvelo {

// A press of a mouse button on a list. Qt sends a quick second press as a
// double click alone; for the buttons other than the left one, which have no
// double click of their own here, that is one more press (a second right
// click opens the pop-up menu again).
inline bool esPresion(const QEvent* event) {
    return event->type() == QEvent::MouseButtonPress ||
           (event->type() == QEvent::MouseButtonDblClick &&
            static_cast<const QMouseEvent*>(event)->button() != Qt::LeftButton);
}

}  // namespace tarvelo
