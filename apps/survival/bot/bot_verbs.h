#pragma once
// The Add functions of each subsystem's bot verbs; AllBotVerbs() calls every one of them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/vector.h"

namespace survival {

class BotTask;
class BotVerbs;
class GameObject;
class Transform;
class ItemContainer;
class Player;
class World;
struct BotContext;

/// A finite, non-negative number of seconds; nullopt for anything else.
std::optional<double> ParseSeconds(const std::string& text);

/// wait SECONDS, print WHAT (with the stats and position printers).
void AddCommonBotVerbs(BotVerbs& verbs);
/// Item use: select, use, use-bag, the bag and hotbar moves, drops and pickup; print
/// inventory, hotbar and equipment.
void AddItemBotVerbs(BotVerbs& verbs);
/// "LABEL: 0=Name xAMOUNT (durability D), ..." of a container's occupied slots, or
/// "LABEL: empty"; the line `print inventory` shows.
std::string ItemSlotsLine(const char* label, const ItemContainer& container);
/// Combat: equip, unequip, reload, attack NAME [USES], await-hurt, await-respawn.
void AddCombatBotVerbs(BotVerbs& verbs);

// Shared by the verb files.
/// A whole decimal number, or nullopt.
std::optional<int32_t> ParseIndex(const std::string& text);
/// Sends with `send` (which may refuse with a text) and waits until `done` holds, or by default
/// until the client's view of bag, hotbar, equipment and stats changes.
std::unique_ptr<BotTask> CommandTask(
    std::function<std::optional<std::string>(BotContext&, Player&)> send,
    std::function<bool(Player&)> done = nullptr);
/// Runs until `done` gives a line (then prints it) or fails with "WHAT: not within SECONDS s"
/// once `seconds` have passed.
std::unique_ptr<BotTask> Until(double seconds, std::string what,
                               std::function<std::optional<std::string>(BotContext&)> done);
/// A verb with `count` index arguments whose command `send` gets them.
void AddIndexVerb(
    BotVerbs& verbs, const std::string& verb, const std::string& usage, std::size_t count,
    std::function<std::optional<std::string>(Player&, const std::vector<int32_t>&)> send);

/// Stations: craft, open the nearest furnace or box, move and split stacks; print furnace
/// and box.
void AddStationBotVerbs(BotVerbs& verbs);
/// The furnace (or storage box) nearest to `from` on the ground, or nullptr.
GameObject* NearestStation(World& world, const Vec3& from, bool furnace);
/// The turn ("Horizontal2") and forward ("Vertical") axes that walk a body up to a station and
/// face it; nullopt once it stands well within reach, facing it.
struct StationSteer {
    float turn = 0;
    float forward = 0;
};
std::optional<StationSteer> SteerToStation(const Transform& body, const Vec3& station);
/// walk X Z.
void AddMovementBotVerbs(BotVerbs& verbs);
/// say TEXT, whisper NAME TEXT.
void AddChatBotVerbs(BotVerbs& verbs);
/// monster NAME, walk-to-monster NAME, until-monster NAME STATE SECONDS, until-hurt SECONDS.
void AddMonsterBotVerbs(BotVerbs& verbs);

/// Prints every chat line the bot's client gets as "chat: CHANNEL SENDER: TEXT", SENDER with
/// its label ("Carol(TO)").
void PrintChatLines(World& world, std::function<void(const std::string&)> print);
/// build X Y Z|ahead, rotate, door open|close, print structures.
void AddBuildingBotVerbs(BotVerbs& verbs);
/// print match, await-countdown SECONDS, until-round N SECONDS, until-phase PHASE SECONDS.
void AddMatchBotVerbs(BotVerbs& verbs);

}  // namespace survival
