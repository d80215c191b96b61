#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "apps/survival/options.h"
#include "engine/app/frame_loop.h"
#include "engine/core/time.h"

namespace survival {

class BotClient;

/// Runs the bot's login and character flow (log in, then delete, create and select as the
/// options ask); prints every state change, character list and error text. Returns 0 when the
/// flow completed.
int RunBot(const Options& options, const app::QuitFlag& quit);

/// Frames the bots `first`, `first + stride`, ... at 50 frames a second until all of them are
/// done, `quit` is requested or one fails to start (`failed`), then stops them; bot i starts
/// `interval` x i seconds after `begin`. Each of several threads takes its own share.
void RunBotShare(std::vector<std::unique_ptr<BotClient>>& bots, std::size_t first,
                 std::size_t stride, double interval, double begin,
                 const std::shared_ptr<RealClock>& clock, const app::QuitFlag& quit,
                 std::atomic<bool>& failed);

}  // namespace survival
