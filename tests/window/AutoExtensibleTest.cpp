/*
 * Checks the height sequences that animate a window's collapse and extension, and the state that
 * alternates them. A request is refused unless the window is normal and no animation runs, and
 * terminarExtenderContraer must follow each accepted request before the next one is taken. Also
 * checks how the width, maximise/restore and minimise buttons change geometry, the remembered left
 * edge and the button pictures.
 */
#include "window/AutoExtensible.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvelo::window {
namespace {

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::Le;

// Screen size passed to the calls below, in the same units as the heights.
constexpr int kPantallaAncho = 15360;
constexpr int kPantallaAlto = 11520;

TEST(AutoExtensibleTest, HeightSequences) {
    const auto ext = AutoExtensible::alturasExtender(11020);
    ASSERT_EQ(ext.size(), 49u);
    EXPECT_EQ(ext.front(), 270);
    EXPECT_EQ(ext[1], 490);  // step 2 x floor(11020 / 100)
    EXPECT_EQ(ext.back(), 10830);

    const auto con = AutoExtensible::alturasContraer(11020);
    ASSERT_EQ(con.size(), 50u);
    EXPECT_EQ(con.front(), 11020);
    EXPECT_EQ(con[48], 460);  // the last step not below 270
    EXPECT_EQ(con.back(), 270);

    // Worked case: the step is 2 x floor(300 / 100) = 6, so 300 falls by 6 to 270, and the strip
    // height is then appended once more.
    EXPECT_THAT(AutoExtensible::alturasContraer(300),
                ElementsAre(300, 294, 288, 282, 276, 270, 270));
    // A start already below the strip height, collapsing or extending, gives only the strip height
    // 270.
    EXPECT_THAT(AutoExtensible::alturasContraer(200), ElementsAre(270));
    EXPECT_THAT(AutoExtensible::alturasExtender(100), ElementsAre(270));

    const struct {
        int pantallaAlto, top, h;
    } extendida[] = {
        {11520, 0, 11020},
        {11520, 10900, 270},  // the top lies near the bottom: never below the strip
        {90000, 0, 32767},    // 16-bit heights
    };
    // The third row shows the extended height capped at 32767 however tall the screen.
    for (const auto& k : extendida)
        EXPECT_EQ(AutoExtensible::alturaExtendida(k.pantallaAlto, k.top), k.h) << k.top;
    EXPECT_THAT(AutoExtensible::alturasExtender(32767), Each(Le(32767)));
    EXPECT_EQ(AutoExtensible::alturasContraer(90000).front(), 32767);
}

TEST(AutoExtensibleTest, ExtenderContraerAlternatesAndRefusesWhileBusyOrNotNormal) {
    // 5045 is the width the width toggle restores to (see the second clicAncho).
    AutoExtensible ae(5045);
    EXPECT_TRUE(ae.flgExtendido());
    EXPECT_FALSE(ae.flgAcomodar());

    // Refused requests leave every flag as it was.
    for (auto estado : {EstadoVentana::Maximizada, EstadoVentana::Minimizada})
        EXPECT_FALSE(ae.ExtenderContraer(estado, 11020, kPantallaAlto, 0));
    EXPECT_FALSE(ae.flgContraido());

    // An extended normal window gets a collapse sequence, with no height to settle because the
    // window shrinks.
    auto a = ae.ExtenderContraer(EstadoVentana::Normal, 11020, kPantallaAlto, 0);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->contraer);
    EXPECT_FALSE(a->acomodarAlto);
    EXPECT_EQ(a->alturas.back(), 270);
    EXPECT_TRUE(ae.flgAnimando());
    EXPECT_FALSE(ae.flgAcomodar());
    EXPECT_FALSE(ae.botonesHabilitados());
    EXPECT_FALSE(ae.ExtenderContraer(EstadoVentana::Normal, 5000, kPantallaAlto, 0));  // busy
    // Only finishing the animation flips the extended flag and asks for a settle.
    ae.terminarExtenderContraer();
    EXPECT_FALSE(ae.flgExtendido());
    EXPECT_TRUE(ae.flgAcomodar());
    EXPECT_FALSE(ae.flgAnimando());

    // The settle height 11020 matches alturaExtendida for this screen and top 0, and the steps end
    // at 10830 as in the first sequence.
    a = ae.ExtenderContraer(EstadoVentana::Normal, 270, kPantallaAlto, 0);
    ASSERT_TRUE(a);
    EXPECT_FALSE(a->contraer);
    EXPECT_EQ(a->acomodarAlto, 11020);
    EXPECT_EQ(a->alturas.back(), 10830);
    ae.terminarExtenderContraer();
    EXPECT_TRUE(ae.flgExtendido());
    EXPECT_TRUE(ae.botonesHabilitados());
}

TEST(AutoExtensibleTest, ControlButtons) {
    AutoExtensible ae(5045);
    EXPECT_FALSE(ae.clicAncho(EstadoVentana::Maximizada, 1500, kPantallaAncho));
    EXPECT_FALSE(ae.flgAnchoTotal());
    EXPECT_FALSE(ae.flgAcomodar());

    // 1500 is the current left. The window spans the screen from left 0, and 1500 is kept for the
    // way back.
    auto c = ae.clicAncho(EstadoVentana::Normal, 1500, kPantallaAncho);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, (CambioVentana{std::nullopt, kPantallaAncho, 0, std::nullopt}));
    EXPECT_TRUE(ae.flgAnchoTotal());
    EXPECT_TRUE(ae.flgAcomodar());
    EXPECT_EQ(ae.lngLeftPrevio(), 1500);
    EXPECT_EQ(ae.aspecto().controles, PicControles::MI);
    EXPECT_EQ(ae.aspecto().ancho, PicAncho::WidthMin);

    // Maximising at full width shows the restore pictures. The last field turns false, and the
    // restore below sets it back to true.
    EXPECT_EQ(ae.clicMaximizarRestaurar(EstadoVentana::Normal, kPantallaAncho, kPantallaAncho),
              (CambioVentana{EstadoVentana::Maximizada, std::nullopt, std::nullopt, false}));
    EXPECT_EQ(ae.aspecto(),
              (AspectoBotones{PicControles::R, PicAncho::WidthMin, PicMaxRest::Restaurar, false}));
    // Restored at full width, the full-width pictures come back.
    EXPECT_EQ(ae.clicMaximizarRestaurar(EstadoVentana::Maximizada, kPantallaAncho, kPantallaAncho),
              (CambioVentana{EstadoVentana::Normal, std::nullopt, std::nullopt, true}));
    EXPECT_EQ(ae.aspecto(),
              (AspectoBotones{PicControles::MI, PicAncho::WidthMin, PicMaxRest::Maximizar, true}));

    // The second click goes back to width 5045 at the remembered left 1500.
    c = ae.clicAncho(EstadoVentana::Normal, 0, kPantallaAncho);
    ASSERT_TRUE(c);
    EXPECT_EQ(*c, (CambioVentana{std::nullopt, 5045, 1500, std::nullopt}));
    EXPECT_EQ(ae.aspecto().controles, PicControles::MD);

    // A round trip at the stored width ends at the default button pictures.
    ae.clicMaximizarRestaurar(EstadoVentana::Normal, 5045, kPantallaAncho);
    ae.clicMaximizarRestaurar(EstadoVentana::Maximizada, 5045, kPantallaAncho);
    EXPECT_EQ(ae.aspecto(), AspectoBotones{});

    EXPECT_EQ(ae.clicMinimizar().estado, EstadoVentana::Minimizada);
}

}  // namespace
}  // namespace tarvelo::window
