/*
 * Checks two things in VentanasNavegador. One is claseCoincide, the rule that decides whether a
 * window's class belongs to the browser class. The other is ListarVentanasNavegador, which turns a
 * window listing into records of title, visibility, window, process and thread for the matching
 * windows.
 */
#include "browser/VentanasNavegador.h"

#include <gtest/gtest.h>

#include "support/FakeWindowSystem.h"

namespace tarvelo::browser {
namespace {

using platform::FakeWindow;
using platform::FakeWindowSystem;

// The class must start with the given text, compared case-sensitively. An empty class never
// matches, a class is read only up to an embedded NUL, and only its first 100 characters count. So
// a 101-character class matches its own first 100 characters but not itself.
TEST(VentanasNavegadorTest, ClassPrefixRule) {
    const std::string long101(101, 'N');
    const struct {
        std::string windowClass;
        std::string clase;
        bool match;
    } cases[] = {
        {"Navigator", "Navigator", true},
        {"NavigatorDialog", "Navigator", true},
        {"navigator", "Navigator", false},
        {"Nav", "Navigator", false},
        {"Navigator", "", false},
        {std::string("Nav\0igator", 10), "Navigator", false},  // cut at the NUL
        {long101, long101.substr(0, 100), true},
        {long101, long101, false},  // only 100 characters of a class are read
    };
    for (const auto& c : cases)
        EXPECT_EQ(claseCoincide(c.windowClass, c.clase), c.match)
            << c.windowClass << " / " << c.clase;
}

TEST(VentanasNavegadorTest, RecordsInListingOrder) {
    FakeWindowSystem ws;
    ws.addWindows({
        FakeWindow(1, "firefox-esr", "Top page").withPid(10),
        FakeWindow(2, "Terminal", "shell").withPid(11),
        FakeWindow(3, "firefox-esr", "Hidden page").hidden().withPid(10),
        FakeWindow(4, "firefox-esr", "Minimised page").iconic().withPid(12),
    });
    // The Terminal window has another class and is left out, leaving three records.
    const auto records = ListarVentanasNavegador(ws, "firefox");
    ASSERT_EQ(records.size(), 3u);
    const struct {
        const char* title;
        const char* vis;
        platform::WindowId id;
        std::uint32_t pid;
    } expected[] = {
        {"Top page", "V", 1, 10},
        {"Minimised page", "V", 4, 12},
        {"Hidden page", "I", 3, 10},
    };
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].titulo, expected[i].title);
        EXPECT_EQ(records[i].visibilidad, expected[i].vis);
        EXPECT_EQ(records[i].ventana, expected[i].id);
        EXPECT_EQ(records[i].pid, expected[i].pid);
        // The thread field is 0 in every record.
        EXPECT_EQ(records[i].hilo, 0u);
    }
    // An empty class lists no window.
    EXPECT_TRUE(ListarVentanasNavegador(ws, "").empty());
}

}  // namespace
}  // namespace tarvelo::browser
