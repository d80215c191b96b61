#pragma once
// The Add functions of each subsystem's bot verbs; AllBotVerbs() calls every one of them.

#include <string>

namespace survival {

class BotVerbs;
class ItemContainer;

/// wait SECONDS, print WHAT (with the stats and position printers).
void AddCommonBotVerbs(BotVerbs& verbs);
/// Item use: select, use, use-bag, the bag and hotbar moves, drops and pickup; print
/// inventory, hotbar and equipment.
void AddItemBotVerbs(BotVerbs& verbs);
/// "LABEL: 0=Name xAMOUNT (durability D), ..." of a container's occupied slots, or
/// "LABEL: empty"; the line `print inventory` shows.
std::string ItemSlotsLine(const char* label, const ItemContainer& container);

}  // namespace survival
