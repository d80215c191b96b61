// The displays' texts and numbers from the replicated values.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "game/items/item.h"
#include "game/items/item_definitions.h"
#include "game/items/item_slot.h"
#include "game/ui/hud_keep_in_screen.h"
#include "game/ui/hud_text.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

using namespace hud_text;

// Temperatures come in hundredths of a degree and the third argument is the number of decimals:
// 3650 with one decimal reads 36.5. With none, -120 is -1.2 and reads -1, while 3650 is 36.5 and
// goes up to 37, unlike the latency readout below, which takes a half to the even number.
TEST(HudText, StatAndTemperatureLines) {
    EXPECT_EQ(StatLine(87, 130), "87 / 130");
    EXPECT_EQ(TemperatureLine(3650, 3650, 1, "°C"), "36.5 / 36.5 °C");
    EXPECT_EQ(TemperatureLine(3575, 4000, 2, "°C"), "35.75 / 40.00 °C");
    EXPECT_EQ(TemperatureLine(-120, 3650, 0, "K"), "-1 / 37 K");
}

TEST(HudText, AmmunitionOnlyForRangedWeaponsThatNeedIt) {
    test::TempDir dir;
    auto write = [&](const char* file, const char* json) {
        // An ofstream creates no folders, so the parent must exist before the file is opened.
        std::filesystem::create_directories((dir.path() / file).parent_path());
        // The stream is a temporary that closes at the end of this statement, so the text is on
        // disk before LoadFolder reads it.
        std::ofstream(dir.path() / file) << json;
    };
    write("ammo/Shell.json", R"({"type": "AmmoItem", "maxStack": 30, "maxDurability": 0})");
    write("guns/Rifle.json", R"({"type": "RangedRaycastWeaponItem", "requiredAmmo": "Shell",
        "magazineSize": 30})");
    write("guns/Sling.json", R"({"type": "RangedRaycastWeaponItem", "magazineSize": 5})");
    write("Potion.json", R"({"type": "PotionItem", "maxStack": 5, "maxDurability": 0})");
    const auto items = ItemDefinitions::Build(ItemDefinitions::LoadFolder(dir.path()));
    ASSERT_TRUE(items);
    auto slot = [&](const char* name, int ammo, int amount) {
        // Items go by their file name without folder or extension, so guns/Rifle.json is found as
        // "Rifle". The result is dereferenced at once: pass only names written above.
        Item item(*items->Find(name));
        item.ammo = ammo;
        return ItemSlot(item, amount);
    };
    EXPECT_EQ(AmmoLine(slot("Rifle", 7, 1), *items), "7 / 30");
    // The item and its 7 rounds are still in the slot here; the amount of 0 alone must blank the
    // line.
    EXPECT_EQ(AmmoLine(slot("Rifle", 7, 0), *items), "0 / 0") << "an emptied slot";
    // The Sling has a magazine of 5 and 3 rounds loaded, but names no requiredAmmo, and that
    // decides.
    EXPECT_EQ(AmmoLine(slot("Sling", 3, 1), *items), "0 / 0") << "needs no ammunition";
    EXPECT_EQ(AmmoLine(slot("Potion", 0, 2), *items), "0 / 0");
    EXPECT_EQ(AmmoLine(ItemSlot{}, *items), "0 / 0");
}

TEST(HudText, RespawnTimeNeverReadsNegative) {
    EXPECT_EQ(RespawnLine(110.0, 100.0), "10");
    EXPECT_EQ(RespawnLine(100.4, 100.0), "0");
    EXPECT_EQ(RespawnLine(100.0, 100.0), "0");
    EXPECT_EQ(RespawnLine(90.0, 100.0), "0") << "a respawn time in the past";
    EXPECT_EQ(RespawnLine(std::nan(""), 100.0), "0");
}

TEST(HudText, ReloadProgress) {
    // The arguments are the whole reload time and the time left: (2 - 1.5) / 2 = 0.25 done. An
    // empty result means that no bar is shown, which differs from a bar at 0.
    const auto quarter = ReloadFraction(2, 1.5);
    ASSERT_TRUE(quarter);
    EXPECT_FLOAT_EQ(*quarter, 0.25f);
    EXPECT_EQ(PercentLine(*quarter), "25%");
    EXPECT_FALSE(ReloadFraction(2, 0)) << "no reload runs";
    EXPECT_FALSE(ReloadFraction(2, -1));
    EXPECT_FALSE(ReloadFraction(0, 0.5)) << "a reload time of 0 shows no bar";
    EXPECT_FALSE(ReloadFraction(std::nanf(""), 0.5));
    // (1 - 5) / 1 would be -4, so the fraction is held at 0.
    EXPECT_FLOAT_EQ(*ReloadFraction(1, 5), 0.0f) << "more left than the weapon takes";
}

TEST(HudText, LatencyReadoutAndColour) {
    struct Case {
        double rtt;
        const char* text;
        // A pointer to the member lets a row name a colour without repeating its value, so changed
        // defaults in LatencyColors do not break the table.
        Vec4 LatencyColors::*colour;
    };
    const Case cases[] = {
        {0.0125, "12ms", &LatencyColors::goodColor},  // 12.5 rounds to the even 12
        {0.0135, "14ms", &LatencyColors::goodColor},  // 13.5 to the even 14
        {0.3, "300ms", &LatencyColors::goodColor},   {0.35, "350ms", &LatencyColors::okayColor},
        {2.0, "2000ms", &LatencyColors::okayColor},  {2.5, "2500ms", &LatencyColors::badColor},
    };
    const LatencyColors colours;
    for (const Case& c : cases) {
        EXPECT_EQ(LatencyLine(c.rtt), c.text) << c.rtt;
        EXPECT_EQ(LatencyColor(c.rtt, colours), colours.*c.colour) << c.rtt;
    }
}

TEST(HudText, VignetteGrowsAndQuickensAsHealthFalls) {
    // The odd step samples the pulse at many different phases, so the bounds are tested along the
    // whole wave and not just at its peaks.
    for (double t = 0; t < 10; t += 0.37) {
        EXPECT_FLOAT_EQ(VignetteSmoothness(1, t, 1), 0) << "off at full health";
        const float dead = VignetteSmoothness(0, t, 1);
        EXPECT_GE(dead, 0.5f);
        EXPECT_LE(dead, 1.0f);
        EXPECT_LE(VignetteSmoothness(0.75f, t, 1), 0.25f);
    }
    // At zero health the pulse runs at twice the speed: |sin(2t)|.
    EXPECT_NEAR(VignetteSmoothness(0, std::acos(-1) / 4, 1), 1.0f, 1e-5);
    // sin(2t) is 0 here, which leaves the floor of 0.5. At single speed sin(t) would be at its
    // peak and this would read 1.
    EXPECT_NEAR(VignetteSmoothness(0, std::acos(-1) / 2, 1), 0.5f, 1e-5);
}

TEST(KeepInScreen, PushesARectangleBackOnScreenJustEnough) {
    struct Case {
        const char* what;
        ScreenRect rect;
        Vec2 shift;
    };
    const Vec2 screen{1280, 720};
    // A shift is just the overhang, with y growing downwards: a right edge at 1400 on a 1280
    // screen gives -120. The last rectangle is 1500 wide and cannot fit, so its left edge wins: it
    // moves by 50 to start at 0 and still runs over on the right.
    const Case cases[] = {
        {"inside", {{100, 100}, {300, 200}}, {0, 0}},
        {"over the right edge", {{1200, 100}, {1400, 200}}, {-120, 0}},
        {"over the bottom", {{100, 680}, {300, 780}}, {0, -60}},
        {"above and left", {{-30, -10}, {170, 90}}, {30, 10}},
        {"wider than the screen", {{-50, 0}, {1450, 100}}, {50, 0}},
    };
    for (const Case& c : cases) {
        const Vec2 shift = KeepInScreenShift(c.rect, screen);
        EXPECT_FLOAT_EQ(shift.x, c.shift.x) << c.what;
        EXPECT_FLOAT_EQ(shift.y, c.shift.y) << c.what;
    }
}

}  // namespace
}  // namespace survival
