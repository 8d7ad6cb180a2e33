#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "lang/Idioma.h"

class QWidget;

// Captions of the windows: every window is designed with caption ids in place
// of its texts ("0029"), and TraducirForm replaces them with the texts of the
// current language. The id is kept in the dynamic property "Tag" of the
// control (per tab and per tool button for tab bars and tool bars), so a later
// pass after a language switch finds it again.
namespace tarvelo {

// The fields of a caption id in the current language.
using BuscarCaption = std::function<QStringList(const QString& id)>;

// A window holding the task tree (the main window) lets a language switch
// rename the root folder: the root is selected during the pass, and the node
// that was selected before is selected again afterwards.
class ArbolConSeleccion {
  public:
    virtual ~ArbolConSeleccion() = default;
    virtual QString claveNodoSeleccionado() const = 0;
    virtual void seleccionarNodo(const QString& clave) = 0;
};

// Applies the caption file of IdiomaActual to the window and its controls.
void TraducirForm(QWidget* window, const Idioma& idioma);
// The same with a given lookup (tests, or a caption file already read).
// After the run's first language switch (cambioIdioma) the root folder of a
// window holding the task tree is renamed too.
void TraducirForm(QWidget* window, const BuscarCaption& buscar, bool cambioIdioma = false);

// A file-dialog filter as captions store it ("Pages|*.url;*.htm|All|*.*") as
// the name filters of a QFileDialog ("Pages (*.url *.htm)", "All (*.*)").
QStringList filtrosQt(const QString& filtro);

// The name of the dynamic property that plays the control's Tag.
inline const char* const kPropiedadTag = "Tag";

}  // namespace tarvelo
