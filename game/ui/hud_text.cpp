/*
 * Turns plain values into display texts, colours and strengths without keeping any state of its
 * own. Fixed does the decimal rounding for temperatures, respawn times and percentages, while
 * latency rounds by a different rule.
 */
#include "game/ui/hud_text.h"

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstdio>

#include "game/items/item_definitions.h"
#include "game/items/item_slot.h"
#include "game/items/weapon_item.h"

namespace survival::hud_text {

namespace {
// Fixed-point with halves away from zero (36.5 with no decimals reads 37), as number formats
// of interfaces do; printf alone would send them to the even neighbour.
std::string Fixed(double value, int decimals) {
    // A negative digit count acts as 0 and a count above 10 as 10.
    decimals = std::clamp(decimals, 0, 10);
    const double scale = std::pow(10.0, decimals);
    char buffer[64];
    // 36.25 with one decimal scales to 362.5, rounds to 363 and prints as 36.3.
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, std::round(value * scale) / scale);
    return buffer;
}
}  // namespace

std::string StatLine(int current, int maximum) {
    return std::to_string(current) + " / " + std::to_string(maximum);
}

std::string TemperatureLine(int current, int maximum, int decimals, const std::string& unit) {
    return Fixed(current / 100.0, decimals) + " / " + Fixed(maximum / 100.0, decimals) + " " + unit;
}

std::string AmmoLine(const ItemSlot& selected, const ItemDefinitions& definitions) {
    // Tested before the item's data is looked up, which an empty slot must not reach.
    if (selected.amount <= 0) return "0 / 0";
    const auto* ranged = dynamic_cast<const RangedWeaponItem*>(&selected.item.data(definitions));
    if (!ranged || !ranged->requiredAmmo) return "0 / 0";
    return StatLine(selected.item.ammo, ranged->magazineSize);
}

std::string RespawnLine(double respawnTimeEnd, double now) {
    const double remaining = respawnTimeEnd - now;
    // Written as a negation so that a NaN also reads 0.
    if (!(remaining > 0)) return "0";
    // Rounds to the nearest second: 2.4 s reads 2, and less than half a second already reads 0.
    return Fixed(remaining, 0);
}

std::optional<float> ReloadFraction(float reloadTime, double remaining) {
    // The negated tests also reject NaN, so the division below has a finite, positive divisor.
    if (!(reloadTime > 0) || !std::isfinite(reloadTime) || !(remaining > 0)) return std::nullopt;
    // A 2 s reload with 0.5 s left gives 0.75; a remaining time longer than the reload clamps to
    // 0.
    return std::clamp(static_cast<float>((reloadTime - remaining) / reloadTime), 0.0f, 1.0f);
}

std::string PercentLine(float fraction) {
    return Fixed(fraction * 100.0, 0) + "%";
}

std::string LatencyLine(double rtt) {
    // The default rounding mode sends halves to the even neighbour.
    std::fesetround(FE_TONEAREST);
    // 0.0625 s is 62.5 ms and reads 62ms, while 0.1875 s is 187.5 ms and reads 188ms.
    return std::to_string(static_cast<long long>(std::nearbyint(rtt * 1000))) + "ms";
}

Vec4 LatencyColor(double rtt, const LatencyColors& colors) {
    // The order matters: the okay colour can appear only if its threshold is above the good one.
    if (rtt <= colors.goodThreshold) return colors.goodColor;
    if (rtt <= colors.okayThreshold) return colors.okayColor;
    return colors.badColor;
}

float VignetteSmoothness(float percent, double seconds, float speedMultiplier) {
    const float missing = 1 - std::clamp(percent, 0.0f, 1.0f);
    // At half health with a multiplier of 4 the sine advances 1 + 0.5 * 4 = 3 radians per second,
    // and the result swings between 0.25 and 0.5.
    const double pulse = std::abs(std::sin(seconds * (1 + missing * speedMultiplier)));
    return static_cast<float>(missing * (0.5 + 0.5 * pulse));
}

}  // namespace survival::hud_text
