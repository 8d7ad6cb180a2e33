/*
 * Checks the main-window layout functions against fixed twip values. disenioPpal gives the design
 * places, acomodarPpal moves them for a window width, position and state, and AcomodarAlto shares
 * a height among the tree, the results list and the task list. Each layout case starts from a
 * fresh disenioPpal copy, so nothing carries over between tests or cases. The pointer helpers are
 * checked the same way: MostrarMiniTB maps an x to a strip icon, ResaltarControles maps a point to
 * highlight flags, VigilarPuntero compares pixels with three rectangles, and dentroDePantalla
 * moves a window onto a screen.
 */
#include "window/LayoutPpal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvelo::window {
namespace {

using ::testing::ElementsAre;

constexpr int kPantallaAncho = 15360;  // 1024 x 768 at 15 twips to a pixel
// 768 pixels at the same 15 twips a pixel.
constexpr int kPantallaAlto = 11520;

// Keeps only the left edges, in array order, so a whole row of icons can be compared in one
// ElementsAre assertion; N is deduced from the array.
template <std::size_t N>
std::vector<int> lefts(const std::array<Lugar, N>& lugares) {
    std::vector<int> out;
    for (const auto& l : lugares)
        out.push_back(l.left);
    return out;
}

TEST(LayoutPpalTest, NormalWidthPutsTheStripWhereTheDesignHasIt) {
    ControlesPpal c = disenioPpal();
    // ASSERT rather than EXPECT stops the test here, because every left expected below assumes the
    // 5045-twip design width.
    ASSERT_EQ(anchoNormal(c), 5045);
    // Set to true beforehand, so the later EXPECT_FALSE shows that the layout turns the filler off
    // at normal width rather than leaving it as it found it.
    c.imgTitAdicVisible = true;
    const bool mostrar = acomodarPpal(c, {5045, 0, kPantallaAncho, kPantallaAlto});
    EXPECT_TRUE(mostrar);
    EXPECT_EQ(c.imgControles.left, 3800);
    EXPECT_EQ(c.imgTitulo.left, -30);
    EXPECT_EQ(c.imgTituloSF.left, -30);
    EXPECT_THAT(lefts(c.imgMiniTB),
                ElementsAre(15, 345, 660, 1020, 1365, 1665, 1895, 2120, 2355, 2585));
    EXPECT_THAT(lefts(c.imgControls), ElementsAre(3880, 4190, 4470, 4770));
    EXPECT_EQ(c.cmdIr.left, 4590);
    EXPECT_EQ(c.cmdBrowse.left, 4200);
    EXPECT_EQ(c.txtUrl.width, 4110);
    EXPECT_EQ(c.tlbHerramientas.left, 955);
    EXPECT_EQ(c.trvTareas.width, 2477);  // 5045 x 0.491
    // The description box starts 70 twips right of the tree's 2477 width, at 2547, and the task
    // list shares its left and width.
    EXPECT_EQ(c.txtDescrip, (Lugar{2547, 1035, 2483, 285}));
    EXPECT_EQ(c.lsvTareas.left, 2547);
    EXPECT_EQ(c.lsvTareas.width, 2483);
    EXPECT_EQ(c.tlbWndSel.left, 2705);
    EXPECT_EQ(c.lsvResultados.width, 5000);
    EXPECT_EQ(c.lsvResultadosColumna1, 4900);
    EXPECT_FALSE(c.imgTitAdicVisible);
    EXPECT_FALSE(c.imgTitAdicSFVisible);
    // The heights follow the extended height of a normal window.
    ControlesPpal alto = c;
    // Laying out the copy again with the screen height less 500 must change nothing, so
    // acomodarPpal already applied that height to a normal window.
    AcomodarAlto(alto, kPantallaAlto - 500);
    EXPECT_EQ(c.lsvResultados, alto.lsvResultados);
}

TEST(LayoutPpalTest, FullWidthShowsTheFillerAndNarrowsTheTree) {
    ControlesPpal c = disenioPpal();
    c.imgTitAdicSFVisible = true;  // left to the activation handling
    acomodarPpal(c, {kPantallaAncho, 600, kPantallaAncho, kPantallaAlto});
    // The control strip is anchored 1245 twips from the right edge: 15360 - 1245 = 14115.
    EXPECT_EQ(c.imgControles.left, kPantallaAncho - 1245);
    // The mini toolbar moves with the strip: 14115 - 3885 + 55 + 45 = 10330.
    EXPECT_EQ(c.imgMiniTB[0].left, kPantallaAncho - 1245 - 3885 + 55 + 45);
    EXPECT_EQ(c.trvTareas.width, 4608);  // 15360 x 0.3
    EXPECT_TRUE(c.imgTitAdicVisible);
    EXPECT_TRUE(c.imgTitAdicSFVisible);
    // The filler is 30 twips wider than the strip's left: 14115 + 30 = 14145. The second filler
    // must match it.
    EXPECT_EQ(c.imgTitAdic.width, kPantallaAncho - 1245 + 30);
    EXPECT_EQ(c.imgTitAdicSF.width, c.imgTitAdic.width);
}

TEST(LayoutPpalTest, TheWindowStateDecidesTheHeight) {
    const struct {
        EstadoVentana estado;
        int alto;  // given to AcomodarAlto; 0 for none
        bool mostrar;
    } cases[] = {
        {EstadoVentana::Normal, kPantallaAlto - 900 - 500, true},
        {EstadoVentana::Maximizada, kPantallaAlto - 900, false},
        {EstadoVentana::Minimizada, 0, false},
    };
    for (const auto& k : cases) {
        ControlesPpal c = disenioPpal();
        ControlesPpal esperado = c;
        // The expectation is laid out as minimised, which leaves the heights alone. AcomodarAlto
        // is then applied by hand: the screen height less 900 and 500 for a normal window, less
        // 900 only when maximised, and nothing when minimised.
        const bool mostrar = acomodarPpal(c, {5045, 900, kPantallaAncho, kPantallaAlto, k.estado});
        acomodarPpal(esperado,
                     {5045, 900, kPantallaAncho, kPantallaAlto, EstadoVentana::Minimizada});
        if (k.alto)
            AcomodarAlto(esperado, k.alto);
        // Only the normal state returns true.
        EXPECT_EQ(mostrar, k.mostrar);
        EXPECT_EQ(c.trvTareas, esperado.trvTareas);
        EXPECT_EQ(c.lsvResultados, esperado.lsvResultados);
        EXPECT_EQ(c.lsvTareas, esperado.lsvTareas);
    }
}

TEST(LayoutPpalTest, AcomodarAltoSharesTheHeightAndNeverGoesNegative) {
    const struct {
        int h;
        int arbol;
        Lugar resultados;  // left and width stay; top and height checked
        int tlbTop;
        int lista;
    } cases[] = {
        {11020, 4962, {0, 6027, 0, 4873}, 5637, 4287},
        {1275, 90, {0, 1155, 0, 0}, 765, 0},  // the results list just vanishes
        {1200, 52, {0, 1117, 0, 0}, 727, 0},  // it would be below 0
        {270, 0, {0, 1065, 0, 0}, 675, 0},    // collapsed
    };
    // In every row the results list starts 1065 plus the tree height down, and tlbWndSel sits 390
    // above it. For example, 1065 + 4962 = 6027 and 6027 - 390 = 5637.
    for (const auto& k : cases) {
        ControlesPpal c = disenioPpal();
        AcomodarAlto(c, k.h);
        // The tree and task list keep their fixed tops at every height. Only the heights, the
        // results list's top and the toolbar's top move.
        EXPECT_EQ(c.trvTareas.top, kTopArbol) << k.h;
        EXPECT_EQ(c.trvTareas.height, k.arbol) << k.h;
        EXPECT_EQ(c.lsvResultados.top, k.resultados.top) << k.h;
        EXPECT_EQ(c.lsvResultados.height, k.resultados.height) << k.h;
        EXPECT_EQ(c.tlbWndSel.top, k.tlbTop) << k.h;
        EXPECT_EQ(c.lsvTareas.top, kTopLista) << k.h;
        EXPECT_EQ(c.lsvTareas.height, k.lista) << k.h;
    }
}

TEST(LayoutPpalTest, MostrarMiniTBShowsTheIconUnderThePointer) {
    ControlesPpal c = disenioPpal();
    acomodarPpal(c, {kPantallaAncho, 0, kPantallaAncho, kPantallaAlto});  // spans move along
    const struct {
        int x;
        std::optional<int> icon;
    } cases[] = {
        {44, std::nullopt},  {45, 0},   {315, 0},
        {316, std::nullopt}, {375, 1},  {1665, 4},
        {1695, 5},           {1905, 5}, {1906, std::nullopt},
        {2615, 9},           {2825, 9}, {2826, std::nullopt},
    };
    // Both edges of an icon count: 45 and 315 hit icon 0, while 44 and 316 miss. std::nullopt
    // marks a point before the first icon, in a gap or past the last.
    for (const auto& k : cases)
        EXPECT_EQ(MostrarMiniTB(c, k.x), k.icon) << k.x;
}

TEST(LayoutPpalTest, ResaltarControlesKeepsTheWidthToggleAloneWhileMaximised) {
    const ControlesPpal c = disenioPpal();
    using V = std::array<bool, 4>;
    // Each case gives a point in twips, the window state and the four highlight flags before the
    // call; despues is the new set. Outside maximised mode, at most the button under the point is
    // lit. While maximised, the first flag is not lit at 80,15 and keeps its value at 200,100, yet
    // 0,0 clears all four.
    const struct {
        int x, y;
        bool maximizada;
        V antes, despues;
    } cases[] = {
        {80, 15, false, {false, false, true, false}, {true, false, false, false}},
        {80, 15, true, {false, false, false, false}, {false, false, false, false}},
        {200, 100, true, {true, false, false, false}, {true, false, false, false}},
        {1210, 255, false, {}, {false, false, false, true}},  // edges count as inside
        {1211, 255, false, {false, false, false, true}, {}},
        {970, 14, false, {}, {}},
        {0, 0, false, {true, true, true, true}, {}},  // what leaving the buttons sends
        {0, 0, true, {true, false, false, false}, {}},
    };
    for (const auto& k : cases)
        EXPECT_EQ(ResaltarControles(c, k.x, k.y, k.maximizada, k.antes), k.despues)
            << k.x << "," << k.y;
}

TEST(LayoutPpalTest, VigilarPunteroTestsThreeRectanglesInPixels) {
    const ControlesPpal c = disenioPpal();
    // In twips: at 15 a pixel, left 1500 is pixel 100, and the right edge 1500 + 5045 = 6545 falls
    // at 436.
    const Lugar ventana{1500, 300, 5045, 11020};
    // At 15 twips a pixel: title 98..357 x 20..38, buttons 353..436 x 20..38,
    // window 100..436 x 20..755.
    const struct {
        int x, y;
        // Only the y scale varies; x always uses 15. At 12 twips the title and button band moves
        // to 25..48.
        double tppY;
        // When false, the window is already collapsed, so a point outside it no longer asks to
        // collapse.
        bool extendida;
        // ocultarMiniTB is false inside the title, ocultarResaltados is false inside the buttons,
        // and contraer is true only outside an extended window.
        Vigilancia v;
    } cases[] = {
        {98, 20, 15, true, {false, true, true}},  // title corner, left of the window
        {100, 38, 15, true, {false, true, false}},
        {357, 38, 15, true, {false, false, false}},  // title and buttons overlap
        {358, 39, 15, true, {true, true, false}},
        {436, 755, 15, true, {true, true, false}},   // window corner
        {437, 755, 15, false, {true, true, false}},  // outside, already collapsed
        {437, 755, 15, true, {true, true, true}},
        {300, 25, 12, true, {false, true, false}},  // y axis: 25..48 at 12 twips
        {300, 24, 12, true, {true, true, true}},
    };
    for (const auto& k : cases) {
        const Vigilancia v = VigilarPuntero(c, ventana, k.x, k.y, 15, k.tppY, k.extendida);
        EXPECT_EQ(v.ocultarMiniTB, k.v.ocultarMiniTB) << k.x << "," << k.y;
        EXPECT_EQ(v.ocultarResaltados, k.v.ocultarResaltados) << k.x << "," << k.y;
        EXPECT_EQ(v.contraer, k.v.contraer) << k.x << "," << k.y;
    }
}

// A window is moved in from each edge it crosses, and a window larger than the
// screen keeps its left and top edges on it.
TEST(LayoutPpalTest, DentroDePantallaKeepsTheWindowWhole) {
    const Lugar pantalla{0, 0, 1280, 1024};
    // Past the right edge: 1280 - 336 = 944. Far beyond also moves the top to 1024 - 51 = 973.
    struct Caso {
        Lugar ventana;
        int left, top;
    } casos[] = {
        {{100, 50, 336, 51}, 100, 50},      // on the screen: unchanged
        {{1200, 50, 336, 51}, 944, 50},     // past the right edge
        {{-40, -10, 336, 51}, 0, 0},        // past the left and top edges
        {{2000, 3000, 336, 51}, 944, 973},  // far beyond
        {{10, 10, 1500, 1100}, 0, 0},       // larger than the screen
    };
    for (const Caso& c : casos) {
        const Lugar l = dentroDePantalla(c.ventana, pantalla);
        EXPECT_EQ(l.left, c.left) << c.ventana.left << ";" << c.ventana.top;
        EXPECT_EQ(l.top, c.top) << c.ventana.left << ";" << c.ventana.top;
        // Only the position moves; the width passes through unchanged.
        EXPECT_EQ(l.width, c.ventana.width);
    }
    // A second screen right of the first.
    const Lugar l = dentroDePantalla({3000, 10, 336, 51}, {1280, 0, 1024, 768});
    // The limit counts from the screen's own left: 1280 + 1024 - 336 = 1968, not 1024 - 336.
    EXPECT_EQ(l.left, 1280 + 1024 - 336);
}

}  // namespace
}  // namespace tarvelo::window
