#pragma once
// The texts and numbers the in-world displays show, from the replicated values alone, so each
// reads the same in every display and can be checked without a window.

#include <optional>
#include <string>

#include "engine/math/vector.h"

namespace survival {

class ItemDefinitions;
struct ItemSlot;

namespace hud_text {

/// "current / maximum" as integers (health, hydration, nutrition, endurance).
std::string StatLine(int current, int maximum);
/// Hundredths of a degree as "36.5 / 36.5 °C": each value / 100 with `decimals` digits.
std::string TemperatureLine(int current, int maximum, int decimals, const std::string& unit);
/// "loaded / magazine" for a ranged weapon that needs ammunition, else "0 / 0".
std::string AmmoLine(const ItemSlot& selected, const ItemDefinitions& definitions);
/// Whole seconds left until `respawnTimeEnd`; a time already past reads 0, never negative.
std::string RespawnLine(double respawnTimeEnd, double now);
/// How far a reload has come, 0 to 1; none when no reload runs or the weapon's reload time is
/// not a positive number (there is no bar to fill then).
std::optional<float> ReloadFraction(float reloadTime, double remaining);
/// A fraction as a whole percentage: 0.25 -> "25%".
std::string PercentLine(float fraction);
/// The round-trip time in milliseconds, halves to the even neighbour: 0.0125 -> "12ms".
std::string LatencyLine(double rtt);

struct LatencyColors {
    float goodThreshold = 0.3f;
    float okayThreshold = 2;
    Vec4 goodColor{0, 1, 0, 1};
    Vec4 okayColor{1, 0.92f, 0.016f, 1};
    Vec4 badColor{1, 0, 0, 1};
};
/// Good up to the good threshold, okay up to the okay one, bad beyond.
Vec4 LatencyColor(double rtt, const LatencyColors& colors);

/// The screen-edge vignette's strength for a health share `percent` at `seconds` since start:
/// 0 at full health, pulsing faster and stronger as health falls.
float VignetteSmoothness(float percent, double seconds, float speedMultiplier);

}  // namespace hud_text
}  // namespace survival
