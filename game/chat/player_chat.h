#pragma once
// The player's chat: local messages to everyone who observes the player, whispers to one
// online player by name, and information lines from the server. The local player's typed
// lines become commands; the server checks them and sends the lines back to the clients
// concerned, which hand them to the world's ChatLines (the chat window listens there).
//
// Wire layout: no replicated fields. Calls, every argument a string:
//   CmdMsgLocal (message), CmdMsgWhisper (playerName, message),
//   RpcMsgLocal (sender, message), TargetMsgWhisperFrom (sender, message),
//   TargetMsgWhisperTo (receiver, message), TargetMsgInfo (message).

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/component_registry.h"
#include "game/chat/chat_message.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

class World;

class PlayerChat : public NetworkComponentNonAlloc {
  public:
    PlayerChat();

    ChannelInfo whisper{"/w", "(TO)", "(FROM)", ""};
    ChannelInfo local{"", "", "", ""};
    ChannelInfo info{"", "(Info)", "(Info)", ""};
    /// The longest message text, in characters, that the server passes on.
    int maxLength = 70;

    template <class V>
    void Fields(V& v) {
        v("whisper", whisper);
        v("local", local);
        v("info", info);
        v("maxLength", maxLength);
    }

    /// Client: handles a line the local player typed; returns what the input field holds
    /// afterwards (the whisper prefix after a whisper, else nothing).
    std::string OnSubmit(const std::string& text);
    /// The rest of `text` after `command` and one space; empty when it does not start so.
    static std::string ParseGeneral(std::string_view command, std::string_view text);
    /// (name, message) of "command name message..."; both empty when either part is missing.
    static std::pair<std::string, std::string> ParsePM(std::string_view command,
                                                       std::string_view text);
    /// Server: an information line to every online player of `world`.
    static void SendGlobalMessage(World& world, const std::string& message);

    void CmdMsgLocal(const std::string& message);
    void CmdMsgWhisper(const std::string& playerName, const std::string& message);
    void RpcMsgLocal(const std::string& sender, const std::string& message);
    void TargetMsgWhisperFrom(const std::string& sender, const std::string& message);
    void TargetMsgWhisperTo(const std::string& receiver, const std::string& message);
    void TargetMsgInfo(const std::string& message);

    void OnStartLocalPlayer() override;

  private:
    /// The message as the server passes it on, or nothing when it must be dropped.
    std::optional<std::string> Accept(const std::string& message) const;
    /// The character name of this peer's own player; empty when it has none.
    std::string OwnPlayerName() const;
    void AddMessage(ChatMessage message);
};

void RegisterChatComponents(ComponentRegistry& registry);

}  // namespace survival
