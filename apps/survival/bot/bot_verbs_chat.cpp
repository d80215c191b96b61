// Chat verbs: what the bot says goes through the chat component exactly as a typed line would.

#include "apps/survival/bot/bot_script.h"
#include "apps/survival/bot/bot_verbs.h"
#include "engine/core/world.h"
#include "game/chat/player_chat.h"
#include "game/player/player.h"

namespace survival {

namespace {

/// A task that submits `line` as the local player's typed text.
std::unique_ptr<BotTask> Submit(std::string line) {
    // Finishes as soon as `OnSubmit` returns, without waiting for the line to come back as chat. A
    // missing player gives the same failure as a missing chat component.
    return MakeInstantTask(
        [line = std::move(line)](BotContext& context) -> std::optional<std::string> {
            Player* player = context.localPlayer();
            auto* chat = player ? player->GetComponent<PlayerChat>() : nullptr;
            if (!chat) return "the player has no chat";
            chat->OnSubmit(line);
            return std::nullopt;
        });
}

}  // namespace

void AddChatBotVerbs(BotVerbs& verbs) {
    // Uses `rest` rather than `args` so that the spacing inside the text survives. A ';' cannot be
    // part of it, since the parser splits there first.
    verbs.Add("say", "TEXT",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  if (action.rest.empty()) {
                      error = "say takes TEXT";
                      return nullptr;
                  }
                  return Submit(action.rest);
              });
    verbs.Add("whisper", "NAME TEXT",
              [](const BotAction& action, std::string& error) -> std::unique_ptr<BotTask> {
                  // Two arguments mean there is a separator and some text after the name, which
                  // the searches below rely on.
                  if (action.args.size() < 2) {
                      error = "whisper takes NAME TEXT";
                      return nullptr;
                  }
                  const std::string& name = action.args[0];
                  // Cuts the name off but keeps the text's inner spacing. For "Bob  hi  there" the
                  // separator is at 3, leaving "  hi  there"; the next line drops the two leading
                  // blanks and submits "/w Bob hi  there".
                  const std::string text = action.rest.substr(action.rest.find_first_of(" \t"));
                  return Submit("/w " + name + " " + text.substr(text.find_first_not_of(" \t")));
              });
}

void PrintChatLines(World& world, std::function<void(const std::string&)> print) {
    // The listener takes over `print` and is not removed here, so whatever `print` refers to must
    // live as long as the listener can be called.
    world.Registry<ChatLines>().onLine.AddListener(
        [print = std::move(print)](const ChatMessage& line) {
            print(std::string("chat: ") + ChannelName(line.channel) + " " + line.PlainText());
        });
}

}  // namespace survival
