#pragma once

#include <array>
#include <optional>

// The main window's layout arithmetic, in twips: where every control goes for
// a window width and height, which mini-toolbar icon and which control-button
// highlight lie under the pointer, and what the pointer check finds. Pure
// functions over plain numbers; the window applies the results to its widgets.
namespace tarvelo::window {

struct Lugar {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool operator==(const Lugar&) const = default;
};

enum class EstadoVentana { Normal, Minimizada, Maximizada };

// The controls of frmPpal that the layout moves.
struct ControlesPpal {
    Lugar imgTitulo;  // imgTítulo
    Lugar imgTituloSF;
    Lugar imgTitAdic;
    Lugar imgTitAdicSF;
    Lugar imgControles;
    std::array<Lugar, 4> imgControls;
    std::array<Lugar, 10> imgMiniTB;
    Lugar lblUrl;
    Lugar txtUrl;
    Lugar cmdBrowse;
    Lugar cmdIr;
    Lugar tlbHerramientas;
    Lugar trvTareas;
    Lugar txtDescrip;
    Lugar lsvTareas;
    Lugar tlbWndSel;
    Lugar lsvResultados;
    int lsvResultadosColumna1 = 0;  // width of the list's first column
    bool imgTitAdicVisible = false;
    bool imgTitAdicSFVisible = false;
};

// The window and the screen the layout is made for, in twips.
struct GeometriaPpal {
    int ancho = 0;  // W, the window's width
    int top = 0;
    int pantallaAncho = 0;
    int pantallaAlto = 0;
    EstadoVentana estado = EstadoVentana::Normal;
};

inline constexpr int kAltoContraido = 270;   // the title strip alone
inline constexpr int kMargenInferior = 500;  // kept free above the screen's bottom
inline constexpr int kTopArbol = 1035;
inline constexpr int kTopLista = 1320;
// Between the window list's toolbar and the window's right edge.
inline constexpr int kMargenBarraVentanas = 270;

// Every control at its design place: the layout for the normal width.
ControlesPpal disenioPpal();

// lngAnchoNormal: the right edge of the control-button picture (5045).
int anchoNormal(const ControlesPpal& c);

// The resize handler's layout for a window of width W: the horizontal steps,
// then the heights (AcomodarAlto) unless the window is minimised. True when
// the application's other hidden windows are to be shown again (the window
// is in the normal state).
bool acomodarPpal(ControlesPpal& c, const GeometriaPpal& g);

// The vertical layout for a window height h: the task tree, the results list,
// its toolbar and the page list share the height; no height goes below 0.
void AcomodarAlto(ControlesPpal& c, int h);

// Where a window of that place's size lies whole on the screen: moved in
// from each edge it crosses. On a screen smaller than the window its left
// and top edges stay on the screen. Any unit, as long as both agree.
Lugar dentroDePantalla(const Lugar& ventana, const Lugar& pantalla);

// The mini-toolbar icon whose span holds x, measured from the left edge of
// the title picture; nothing between icons and beyond them.
std::optional<int> MostrarMiniTB(const ControlesPpal& c, int x);

// New visibility of the control-button highlights for a pointer at (x, y)
// relative to the control-button picture. Highlight 0 (the width toggle)
// keeps its visibility while maximised when the pointer is over it.
std::array<bool, 4> ResaltarControles(const ControlesPpal& c, int x, int y, bool maximizada,
                                      const std::array<bool, 4>& visibles);

// What the pointer check found.
struct Vigilancia {
    bool ocultarMiniTB = false;      // outside the title picture
    bool ocultarResaltados = false;  // outside the control-button picture
    bool contraer = false;           // outside the extended window
};

// The pointer, in screen pixels, against the title picture, the control
// buttons and the whole window (left, top, width, height of the window in
// twips). Twips become pixels per axis, rounded; edges count as inside.
Vigilancia VigilarPuntero(const ControlesPpal& c, const Lugar& ventana, int punteroX, int punteroY,
                          double twipsPorPixelX, double twipsPorPixelY, bool flgExtendido);

}  // namespace tarvelo::window
