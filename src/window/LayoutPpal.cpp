/*
 * Places the main window's controls in twips and answers pointer hit tests against them.
 * disenioPpal gives every control its design place. acomodarPpal first moves and stretches
 * controls across the given width, then hands the remaining height to AcomodarAlto. The highlight
 * rectangles and mini-toolbar icons are kept as offsets from the control-button and title
 * pictures, so both layouts place them the same way. VigilarPuntero turns those twip rectangles
 * into pixels to test a screen pointer against them.
 */
#include "window/LayoutPpal.h"

#include <algorithm>
#include <cmath>

namespace tarvelo::window {

namespace {

// Left offsets of the four highlight rectangles from the control-button picture's left edge; the
// design layout and the resize layout both add them, so the highlights move with the picture.
constexpr std::array<int, 4> kResaltadoDesdeControles = {80, 390, 670, 970};
// Left offsets of the ten mini-toolbar icons from the title picture's left edge. The first five
// are 270-square icons at top 0; the last five are 210-square icons at top 30.
constexpr std::array<int, 10> kIconoDesdeTitulo = {45,   375,  690,  1050, 1395,
                                                   1695, 1925, 2150, 2385, 2615};
// The title picture reaches this far under the control-button picture.
constexpr int kSolapeTitulo = 55;

// std::lround rounds halves away from zero, so 2.5 becomes 3 and -2.5 becomes -3.
int redondear(double twips) {
    return static_cast<int>(std::lround(twips));
}

}  // namespace

ControlesPpal disenioPpal() {
    ControlesPpal c;
    c.imgTitulo = {-30, 0, 3885, 270};
    c.imgTituloSF = c.imgTitulo;
    c.imgTitAdic = {0, 0, 705, 270};
    c.imgTitAdicSF = c.imgTitAdic;
    c.imgControles = {3800, 0, 1245, 270};
    // At design width the first highlight starts at 3800 + 80 = 3880 and the last at 3800 + 970 =
    // 4770.
    for (std::size_t i = 0; i < c.imgControls.size(); ++i)
        c.imgControls[i] = {c.imgControles.left + kResaltadoDesdeControles[i], 15, 240, 240};
    for (std::size_t i = 0; i < c.imgMiniTB.size(); ++i) {
        const int left = c.imgTitulo.left + kIconoDesdeTitulo[i];
        c.imgMiniTB[i] = i < 5 ? Lugar{left, 0, 270, 270} : Lugar{left, 30, 210, 210};
    }
    c.lblUrl = {30, 475, 375, 195};
    c.txtUrl = {15, 690, 4110, 300};
    c.cmdBrowse = {4200, 690, 330, 300};
    c.cmdIr = {4590, 690, 430, 300};
    c.tlbHerramientas = {960, 360, 3135, 330};
    c.trvTareas = {15, kTopArbol, 2475, 2880};
    c.txtDescrip = {2550, 1035, 2480, 285};
    c.lsvTareas = {2550, kTopLista, 2480, 2280};
    c.tlbWndSel = {2705, 3615, 2070, 330};
    c.lsvResultados = {15, 3975, 4985, 1500};
    // Keeps 100 twips beside the first column; at design width that is 4985 - 100 = 4885.
    c.lsvResultadosColumna1 = c.lsvResultados.width - 100;
    return c;
}

int anchoNormal(const ControlesPpal& c) {
    // 3800 + 1245 = 5045.
    return c.imgControles.right();
}

bool acomodarPpal(ControlesPpal& c, const GeometriaPpal& g) {
    const int w = g.ancho;

    // The title strip hangs from the right edge.
    c.imgControles.left = w - c.imgControles.width;
    // The title ends 55 twips right of the control picture's left edge. At W = 5045 the control
    // picture starts at 3800 and the title at 3800 - 3885 + 55 = -30, which is the design place.
    c.imgTitulo.left = c.imgControles.left - c.imgTitulo.width + kSolapeTitulo;
    c.imgTituloSF.left = c.imgTitulo.left;
    for (std::size_t i = 0; i < c.imgControls.size(); ++i)
        c.imgControls[i].left = c.imgControles.left + kResaltadoDesdeControles[i];
    for (std::size_t i = 0; i < c.imgMiniTB.size(); ++i)
        c.imgMiniTB[i].left = c.imgTitulo.left + kIconoDesdeTitulo[i];

    // Centres the toolbar; integer division drops the odd twip.
    c.tlbHerramientas.left = (w - c.tlbHerramientas.width) / 2;
    // At W = 5045 this gives cmdIr 4590, cmdBrowse 4200 and a URL box 4110 wide, which are the
    // design values. The URL box, starting at 15, ends 75 twips before the browse button.
    c.cmdIr.left = w - 455;
    c.cmdBrowse.left = c.cmdIr.left - 390;
    c.txtUrl.width = c.cmdBrowse.left - 90;

    // Only a window as wide as the screen fills the strip left of the title.
    if (w != g.pantallaAncho) {
        // A narrower window gives the tree about half the width: at W = 5045 it is
        // lround(2477.095) = 2477. At screen width it gets 30 %.
        c.trvTareas.width = redondear(w * 0.491);
        c.imgTitAdicVisible = false;
        c.imgTitAdicSFVisible = false;
    } else {
        c.trvTareas.width = redondear(w * 0.3);
        c.imgTitAdicVisible = true;
    }
    // Derived from the control picture's already-moved left edge, so this must follow the strip
    // placement above.
    c.imgTitAdic.width = c.imgControles.left + 30;
    c.imgTitAdicSF.width = c.imgTitAdic.width;

    // Built from the tree's new width, so the description box and the page list stay 55 twips
    // right of the tree and end 15 twips short of the window's right edge.
    c.txtDescrip.left = c.trvTareas.right() + 55;
    c.txtDescrip.width = w - c.txtDescrip.left - 15;
    c.lsvTareas.left = c.txtDescrip.left;
    c.lsvTareas.width = c.txtDescrip.width;

    // At W = 5045 this gives 5045 - 2070 - 270 = 2705.
    c.tlbWndSel.left = w - c.tlbWndSel.width - kMargenBarraVentanas;
    c.lsvResultados.width = w - 45;
    c.lsvResultadosColumna1 = c.lsvResultados.width - 100;

    // A maximised window uses all the screen height below its top, with no bottom margin. A
    // minimised one keeps its heights. Neither returns true.
    switch (g.estado) {
        case EstadoVentana::Maximizada:
            AcomodarAlto(c, g.pantallaAlto - g.top);
            return false;
        case EstadoVentana::Minimizada:
            return false;
        case EstadoVentana::Normal:
            break;
    }
    // Only the normal state leaves kMargenInferior free below the window.
    AcomodarAlto(c, g.pantallaAlto - g.top - kMargenInferior);
    return true;
}

void AcomodarAlto(ControlesPpal& c, int h) {
    // The tree takes half the height below its top, less 30. For h = 5000: (5000 - 1035) / 2 - 30
    // = 1952.
    const int t = (h - c.trvTareas.top) / 2 - 30;
    c.trvTareas.height = t > 0 ? t : 0;
    // Each top depends on the previous result, so this order is required. For h = 5000: results at
    // 2987 + 30 = 3017 and 5000 - 3017 - 120 = 1863 high. The window toolbar is at 3017 - 330 - 60
    // = 2627. The page list is 2627 - 30 - 1320 = 1277 high.
    c.lsvResultados.top = c.trvTareas.bottom() + 30;
    const int r = h - c.lsvResultados.top - 120;
    c.lsvResultados.height = r > 0 ? r : 0;
    c.tlbWndSel.top = c.lsvResultados.top - c.tlbWndSel.height - 60;
    const int u = c.tlbWndSel.top - 30 - c.lsvTareas.top;
    c.lsvTareas.height = u > 0 ? u : 0;
}

Lugar dentroDePantalla(const Lugar& ventana, const Lugar& pantalla) {
    Lugar l = ventana;
    // The min pulls the right edge inside; the outer max then wins, so on a screen narrower than
    // the window the left edge stays on the screen. Example: screen 0 to 1000, window at 900 with
    // width 300 gives min(900, 700) = 700.
    l.left = std::max(std::min(l.left, pantalla.right() - l.width), pantalla.left);
    l.top = std::max(std::min(l.top, pantalla.bottom() - l.height), pantalla.top);
    return l;
}

std::optional<int> MostrarMiniTB(const ControlesPpal& c, int x) {
    for (std::size_t i = 0; i < c.imgMiniTB.size(); ++i) {
        // Both this offset and x are measured from the title's left edge, so this is just the
        // icon's table offset. Both ends count: x = 315 still hits icon 0 (45 to 315), x = 340
        // hits nothing, and on a shared edge the lower index wins.
        const int d = c.imgMiniTB[i].left - c.imgTitulo.left;
        if (d <= x && x <= d + c.imgMiniTB[i].width)
            return static_cast<int>(i);
    }
    return std::nullopt;
}

std::array<bool, 4> ResaltarControles(const ControlesPpal& c, int x, int y, bool maximizada,
                                      const std::array<bool, 4>& visibles) {
    std::array<bool, 4> out = visibles;
    // x is shifted into layout coordinates to compare with the highlight rectangles. y is used as
    // given because the picture's top is 0.
    const int X = c.imgControles.left + x;
    for (std::size_t i = 0; i < c.imgControls.size(); ++i) {
        const Lugar& h = c.imgControls[i];
        const bool encima = h.left <= X && X <= h.right() && h.top <= y && y <= h.bottom();
        // Outside, a highlight is hidden. Inside, it is shown, except highlight 0 while maximised,
        // which keeps the value passed in visibles.
        if (!encima)
            out[i] = false;
        else if (!(i == 0 && maximizada))
            out[i] = true;
    }
    return out;
}

Vigilancia VigilarPuntero(const ControlesPpal& c, const Lugar& ventana, int punteroX, int punteroY,
                          double twipsPorPixelX, double twipsPorPixelY, bool flgExtendido) {
    // Each edge is converted on its own per axis and rounded, and only then compared with the
    // pixel pointer.
    auto px = [&](double twips) { return redondear(twips / twipsPorPixelX); };
    auto py = [&](double twips) { return redondear(twips / twipsPorPixelY); };
    auto dentro = [&](double l, double t, double r, double b) {
        return px(l) <= punteroX && punteroX <= px(r) && py(t) <= punteroY && punteroY <= py(b);
    };
    const int l = ventana.left;
    const int t = ventana.top;
    Vigilancia v;
    // Only the band at the window top, as tall as the title picture.
    v.ocultarMiniTB =
        !dentro(l + c.imgTitulo.left, t, l + c.imgTitulo.right(), t + c.imgTitulo.height);
    // From the control picture's left edge to the window's right edge.
    v.ocultarResaltados =
        !dentro(l + c.imgControles.left, t, l + ventana.width, t + c.imgControles.height);
    // Only asked while the window is extended; otherwise it is always false.
    v.contraer = flgExtendido && !dentro(l, t, ventana.right(), ventana.bottom());
    return v;
}

}  // namespace tarvelo::window
