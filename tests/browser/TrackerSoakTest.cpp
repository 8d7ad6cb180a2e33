#include <gtest/gtest.h>

#include <random>

#include "TrackerFixture.h"

namespace tarvelo::browser::testing {
namespace {

using platform::WindowId;

// A day of rebuilds (one every five seconds) while browser windows open,
// close, hide and show, and the user hides and reveals everything now and
// then: what the tracker keeps must stay bounded by what is listed.
TEST_F(TrackerTest, ADayOfRebuildsKeepsNothingOfClosedWindows) {
    std::mt19937 rng(12345);
    auto chance = [&](int percent) { return static_cast<int>(rng() % 100) < percent; };
    std::vector<WindowId> live;
    WindowId nextId = 1;
    std::size_t mostKept = 0;
    const int kRebuilds = 24 * 3600 / 5;

    for (int i = 0; i < kRebuilds; ++i) {
        if (live.size() < 40 && chance(30)) {
            ws.addWindow(browser(nextId));
            live.push_back(nextId++);
        }
        if (!live.empty() && chance(25)) {
            const auto k = rng() % live.size();
            ws.removeWindow(live[k]);
            live.erase(live.begin() + static_cast<long>(k));
        }
        if (!live.empty() && chance(20)) {
            platform::FakeWindow* w = ws.find(live[rng() % live.size()]);
            w->visible = !w->visible;  // its own program hides or shows it
        }
        if (!seg.filas().empty() && chance(10)) {
            seg.deseleccionarTodo();
            seg.seleccionar(static_cast<int>(rng() % seg.filas().size()), true);
            cmd.ComandoVentanas(chance(50) ? "Ocultar" : "Mostrar");
        }
        if (chance(2)) {
            cmd.JyC("1");
            cmd.MostrarTodo();
        }
        ws.clearCommands();
        rebuild(i % 2 ? "2" : "1");

        ASSERT_EQ(seg.dicVentanas().size(), seg.filas().size()) << "rebuild " << i;
        for (const auto& [id, e] : seg.dicEstado())
            ASSERT_GE(seg.filaDe(id), 0) << "entry of window " << id << " kept at rebuild " << i;
        mostKept = std::max(mostKept, seg.dicEstado().size());
    }
    EXPECT_GT(nextId, 1000u);  // many windows came and went
    EXPECT_LE(mostKept, 40u);
    EXPECT_TRUE(cmd.dicOcultosPrevios().empty());
    EXPECT_TRUE(cmd.dicExeOcultos().empty());
}

}  // namespace
}  // namespace tarvelo::browser::testing
