#pragma once

#include <QString>

#include <optional>
#include <string_view>
#include <vector>

#include "lang/Idioma.h"
#include "platform/WindowSystem.h"

class QAction;
class QWidget;

// The window commands a desktop cannot do: never offered as if they worked.
// Their buttons, icons and menu entries are disabled, and their tip says why
// in the user's language; the start-up notice names everything missing.
namespace tarvelo {

enum class ComandoVentana {
    Minimizar,
    Maximizar,
    Restaurar,
    Ocultar,
    Mostrar,
    Cerrar,
    AlFrente,  // double-click, the menu's "to the front", cycling
    JyC,       // hide everything until the reveal key
};

// The command of a button of tlbWndSel ("Minimizar", ..., "Cerrar"), and of
// an icon of the mini toolbar (2 to 9); nothing for any other.
std::optional<ComandoVentana> comandoDeClave(std::string_view clave);
std::optional<ComandoVentana> comandoDeIconoMiniTB(int indice);

// The abilities the command needs.
std::vector<platform::Capability> requisitos(ComandoVentana comando);

// Why the window system cannot do the command, in the run's language; empty
// when it can (or when there is no window system to ask).
QString motivoNoDisponible(const Idioma& idioma, platform::WindowSystem* ws,
                           ComandoVentana comando);

// Enabled when motivo is empty; else disabled, with the reason after its tip.
// The tip as the language files give it is kept, so a later call (after a
// language switch) replaces the reason rather than adding another.
void marcarDisponibilidad(QAction* accion, const QString& motivo);
void marcarDisponibilidad(QWidget* control, const QString& motivo);

// The start-up notice of a desktop that lacks some abilities: what it cannot
// do and why, one line each; empty when it lacks nothing.
QString avisoCapacidades(const Idioma& idioma, platform::WindowSystem& ws);

}  // namespace tarvelo
