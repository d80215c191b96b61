#pragma once
// The Add functions of each subsystem's bot verbs; AllBotVerbs() calls every one of them.

namespace survival {

class BotVerbs;

/// wait SECONDS, print WHAT (with the stats and position printers).
void AddCommonBotVerbs(BotVerbs& verbs);

}  // namespace survival
