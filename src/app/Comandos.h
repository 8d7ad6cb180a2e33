#pragma once

#include <QString>

#include "settings/Ejecucion.h"

class QWidget;

// The shell's commands, run by the main window's dispatcher Submenues (after
// it has collapsed the main window where the command asks for that).
namespace tarvelo {

class AperturaPaginas;

// The re-captioning that ends a language switch, for every window but the
// main window's own part: flgCambioIdioma is set, the windows whose name ends
// with "Ppal" get TraducirForm again (the main window's root folder is renamed
// through its folder-name box), and every other window is closed. The main
// window then reads message 102 again and refreshes its page list.
void RecaptionarIdioma(Ejecucion& run);

// The help document of IdiomaActual ("Tra/Tvl" + three letters + ".html")
// in the help window, at the section of the context id.
void MostrarAyuda(const Ejecucion& run, AperturaPaginas& paginas, int contexto = 100);

// The web commands "KRBWeb", "TVLWeb", "TVLWebFAQ", "Actualizaciones" and
// "NvosProductos": the address, built now from IdiomaActual, opened with the
// style digit 2. False (nothing done) for any other key.
bool AbrirComandoWeb(QWidget* parent, const Ejecucion& run, AperturaPaginas& paginas,
                     const QString& key);

// The About window.
void MostrarAcercaDe(QWidget* parent, const Ejecucion& run);

// The name of the dynamic property that gives a control its help context
// id; F1 opens the help there (100 when no control up the chain has one).
inline const char* const kPropiedadContextoAyuda = "contextoAyuda";
// The help's sections by the windows they are about.
inline constexpr int kAyudaPaginas = 200;    // the tree, the page list, details
inline constexpr int kAyudaVentanas = 300;   // the browser windows
inline constexpr int kAyudaProgramas = 400;  // the additional programs
inline constexpr int kAyudaPreferencias = 600;
inline constexpr int kAyudaBusqueda = 700;
inline constexpr int kAyudaAcercaDe = 1000;
int contextoAyudaDe(const QWidget* widget);

}  // namespace tarvelo
