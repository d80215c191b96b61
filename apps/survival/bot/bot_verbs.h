#pragma once
// The Add functions of each subsystem's bot verbs; AllBotVerbs() calls every one of them.

#include <functional>
#include <string>

namespace survival {

class BotVerbs;
class ItemContainer;
class World;

/// wait SECONDS, print WHAT (with the stats and position printers).
void AddCommonBotVerbs(BotVerbs& verbs);
/// Item use: select, use, use-bag, the bag and hotbar moves, drops and pickup; print
/// inventory, hotbar and equipment.
void AddItemBotVerbs(BotVerbs& verbs);
/// "LABEL: 0=Name xAMOUNT (durability D), ..." of a container's occupied slots, or
/// "LABEL: empty"; the line `print inventory` shows.
std::string ItemSlotsLine(const char* label, const ItemContainer& container);
/// Stations: craft, open the nearest furnace or box, move and split stacks; print furnace
/// and box.
void AddStationBotVerbs(BotVerbs& verbs);
/// walk X Z.
void AddMovementBotVerbs(BotVerbs& verbs);
/// say TEXT, whisper NAME TEXT.
void AddChatBotVerbs(BotVerbs& verbs);
/// monster NAME, walk-to-monster NAME, until-monster NAME STATE SECONDS, until-hurt SECONDS.
void AddMonsterBotVerbs(BotVerbs& verbs);

/// Prints every chat line the bot's client gets as "chat: CHANNEL SENDER: TEXT", SENDER with
/// its label ("Carol(TO)").
void PrintChatLines(World& world, std::function<void(const std::string&)> print);

}  // namespace survival
