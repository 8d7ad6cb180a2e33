#pragma once

class QWidget;

// The tooltips of a window's controls.
namespace tarvelo {

// Tooltips show whether or not the window is active: the main window stays on
// top without taking the focus, and its collapsed strip is never active. For
// the window and every control it holds now.
void globosSiempre(QWidget* ventana);

}  // namespace tarvelo
