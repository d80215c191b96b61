#include "apps/survival/bot/bot_verbs.h"

#include "apps/survival/bot/bot_script.h"

namespace survival {

const BotVerbs& AllBotVerbs() {
    // Read-only once built: the verbs are code, like the component registry's types.
    static const BotVerbs verbs = [] {
        BotVerbs all;
        AddCommonBotVerbs(all);
        AddItemBotVerbs(all);
        AddStationBotVerbs(all);
        AddMovementBotVerbs(all);
        AddChatBotVerbs(all);
        AddMonsterBotVerbs(all);
        AddCombatBotVerbs(all);
        AddBuildingBotVerbs(all);
        AddMatchBotVerbs(all);
        return all;
    }();
    return verbs;
}

}  // namespace survival
