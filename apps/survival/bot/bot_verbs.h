#pragma once
// The Add functions of each subsystem's bot verbs; AllBotVerbs() calls every one of them.

namespace survival {

class BotVerbs;

/// wait SECONDS, print WHAT (with the stats and position printers).
void AddCommonBotVerbs(BotVerbs& verbs);
/// Item use: select, use, use-bag, the bag and hotbar moves, drops and pickup; print
/// inventory, hotbar and equipment.
void AddItemBotVerbs(BotVerbs& verbs);
/// Stations: craft, open the nearest furnace or box, move and split stacks; print furnace
/// and box.
void AddStationBotVerbs(BotVerbs& verbs);
/// build X Y Z|ahead, rotate, door open|close, print structures.
void AddBuildingBotVerbs(BotVerbs& verbs);

}  // namespace survival
