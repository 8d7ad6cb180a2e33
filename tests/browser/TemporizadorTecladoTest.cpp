#include "browser/TemporizadorTeclado.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/FakeWindowSystem.h"

namespace tarvelo::browser {
namespace {

using platform::Key;
using ::testing::ElementsAre;

struct TickRecorder {
    platform::FakeWindowSystem ws;
    std::vector<std::string> log;
    TemporizadorTeclado timer{
        ws,
        {[this] { log.push_back("reveal"); }, [this] { log.push_back("pointer"); },
         [this] { log.push_back("rebuild"); }}};
    std::string tickAt(float t) {
        log.clear();
        timer.tick(t);
        std::string out;
        for (const auto& s : log)
            out += (out.empty() ? "" : " ") + s;
        return out;
    }
};

TEST(TemporizadorTecladoTest, PointerAndRebuildRunOnTheirOwnIntervals) {
    const struct {
        float t;
        const char* expect;
    } ticks[] = {
        {3.0f, "pointer rebuild"},  // the first tick rebuilds at once, even at 00:00:03
        {3.2f, ""},
        {3.41f, "pointer"},
        {8.0f, "pointer"},  // exactly 5 s: not yet
        {8.2f, "rebuild"},  // 0.2 s since the pointer check
        {8.65f, "pointer"},
        {86399.9f, "pointer rebuild"},
        {0.1f, ""},  // past midnight: both clocks start again from 0
        {0.5f, "pointer"},
        {5.2f, "pointer rebuild"},
    };
    TickRecorder r;
    for (const auto& tick : ticks)
        EXPECT_EQ(r.tickAt(tick.t), tick.expect) << "t=" << tick.t;
    EXPECT_FLOAT_EQ(r.timer.sngUltimaActualizacion(), 5.2f);
}

TEST(TemporizadorTecladoTest, HotKeyRevealsFirst) {
    TickRecorder r;
    r.tickAt(100.0f);
    r.ws.setKeysDown({Key::Control, Key::X});
    EXPECT_EQ(r.tickAt(100.2f), "");
    r.ws.setKeysDown({Key::Control, Key::Shift, Key::X});
    EXPECT_EQ(r.tickAt(100.6f), "reveal pointer");

    // A short press between two ticks counts through the grab.
    r.ws.setKeysDown({});
    r.ws.grabRevealKey(true);
    r.ws.pressRevealKey();
    EXPECT_EQ(r.tickAt(100.8f), "reveal");
    EXPECT_EQ(r.tickAt(100.9f), "");
}

}  // namespace
}  // namespace tarvelo::browser
