#pragma once
// What the station windows show, read from their elements as a player would see them, for the
// window scripts' logs:
//
//   crafting: 0=WaterBottle x2 1=CookedMeat x2 | HealthPotion - 75% chance | [Try Craft] | -
//   furnace window: ingredient=Wood x5 fuel=Wood x5 result=empty progress 0.3
//   storage window: 22 slots: 0=WoodenWall x6
//
// A window that is hidden reads "closed".
//
// The button shows in brackets while it can be pressed and in parentheses while it cannot;
// the last part is the outcome text ("-" while empty).

#include <string>

namespace survival {

class World;

struct StationWindowLines {
    std::string crafting;
    std::string furnace;
    std::string storage;
};

/// The three lines of what the windows show now.
StationWindowLines DescribeStationWindows(World& world);
/// Logs each line that differs from `last` with `prefix` in front, and keeps it in `last`.
void LogStationWindowChanges(World& world, const std::string& prefix, StationWindowLines& last);

}  // namespace survival
