/*
 * Carries chat between client and server. OnSubmit sorts typed text on the client and sends a
 * command; the server cleans and checks the message, then calls the observers for local chat or
 * the two owners for a whisper. Back on the clients, each of those calls builds a ChatMessage and
 * hands it to AddMessage, which passes it to the listeners of the world's ChatLines.
 */
#include "game/chat/player_chat.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/net/network_server.h"
#include "game/chat/chat_text.h"
#include "game/common/data_asset_non_alloc.h"
#include "game/player/player.h"

namespace survival {

namespace {

std::string ReplyPrefix(const std::string& command, const std::string& name) {
    // The same shape ParsePM reads, so a message typed straight after the prefix is a complete
    // whisper.
    return command + " " + name + " ";
}

}  // namespace

PlayerChat::PlayerChat() {
    RegisterCommand<&PlayerChat::CmdMsgLocal>("CmdMsgLocal");
    RegisterCommand<&PlayerChat::CmdMsgWhisper>("CmdMsgWhisper");
    RegisterObserverCall<&PlayerChat::RpcMsgLocal>("RpcMsgLocal");
    RegisterOwnerCall<&PlayerChat::TargetMsgWhisperFrom>("TargetMsgWhisperFrom");
    RegisterOwnerCall<&PlayerChat::TargetMsgWhisperTo>("TargetMsgWhisperTo");
    RegisterOwnerCall<&PlayerChat::TargetMsgInfo>("TargetMsgInfo");
}

// --- typed text ----------------------------------------------------------------------------

std::string PlayerChat::ParseGeneral(std::string_view command, std::string_view text) {
    // The command must be followed by a space: with "/w", the text "/w Ann hi" gives "Ann hi",
    // while "/who" gives nothing. The size test comes first because it keeps the index inside the
    // text.
    if (text.size() > command.size() && text.starts_with(command) && text[command.size()] == ' ')
        return std::string(text.substr(command.size() + 1));
    return "";
}

std::pair<std::string, std::string> PlayerChat::ParsePM(std::string_view command,
                                                        std::string_view text) {
    const std::string rest = ParseGeneral(command, text);
    const std::size_t space = rest.find(' ');
    // The name ends at the first space, so "/w Ann hi there" gives "Ann" and "hi there". A name
    // with a space in it cannot be addressed, and "/w Ann" alone gives two empty strings.
    if (rest.empty() || space == std::string::npos) return {"", ""};
    return {rest.substr(0, space), rest.substr(space + 1)};
}

std::string PlayerChat::OnSubmit(const std::string& text) {
    if (!RequireClient("OnSubmit") || IsNullOrWhiteSpace(text)) return "";
    // Whatever begins with the whisper command stays in this branch, so a mistyped whisper is
    // logged and not spoken aloud in local chat.
    if (text.starts_with(whisper.command)) {
        const auto [name, message] = ParsePM(whisper.command, text);
        if (IsNullOrWhiteSpace(name) || IsNullOrWhiteSpace(message)) {
            log::Info("invalid whisper format: " + name + "/" + message);
            return "";
        }
        if (name == OwnPlayerName()) {
            log::Info("cant whisper to self");
            return "";
        }
        CallCommand<&PlayerChat::CmdMsgWhisper>(name, message);
        // Handed back so that the next whisper can go to the same player. It does not wait for the
        // server, so it comes back even when no such player is online.
        return ReplyPrefix(whisper.command, name);
    }
    // Other text with a leading slash is not sent as chat.
    if (!text.starts_with("/")) CallCommand<&PlayerChat::CmdMsgLocal>(text);
    return "";
}

// --- server --------------------------------------------------------------------------------

std::optional<std::string> PlayerChat::Accept(const std::string& message) const {
    std::string clean = CleanChatText(message);
    // Checked after cleaning, so a message made only of control characters counts as blank. The
    // limit is in code points, not bytes, and a message of exactly maxLength passes.
    if (IsNullOrWhiteSpace(clean) || CodePointCount(clean) > maxLength) return std::nullopt;
    return clean;
}

void PlayerChat::CmdMsgLocal(const std::string& message) {
    if (const auto accepted = Accept(message))
        CallObservers<&PlayerChat::RpcMsgLocal>(gameObject().name(), *accepted);
}

void PlayerChat::CmdMsgWhisper(const std::string& playerName, const std::string& message) {
    const auto accepted = Accept(message);
    if (!accepted) return;
    Player* receiver = Player::Find(world(), playerName);
    // One still in the world after logging out is not online for whispers.
    PlayerChat* chat = receiver ? receiver->GetComponent<PlayerChat>() : nullptr;
    if (!chat || !chat->connectionToClient()) return;
    // The first call goes to the receiver's client, the second back to the sender's. The sender's
    // own line therefore appears only if the receiver was found with a connection; otherwise the
    // whisper is dropped without a reply.
    chat->CallOwner<&PlayerChat::TargetMsgWhisperFrom>(gameObject().name(), *accepted);
    CallOwner<&PlayerChat::TargetMsgWhisperTo>(playerName, *accepted);
}

void PlayerChat::SendGlobalMessage(World& world, const std::string& message) {
    const NetworkServer* server = world.GetSystem<NetworkServer>();
    if (!server || !server->active()) {
        log::Warning("SendGlobalMessage called while no server is active");
        return;
    }
    for (const auto& [name, player] : world.Registry<OnlinePlayers>().players)
        if (Player* online = player.Get())
            if (auto* chat = online->GetComponent<PlayerChat>(); chat && chat->connectionToClient())
                chat->CallOwner<&PlayerChat::TargetMsgInfo>(message);
}

// --- client --------------------------------------------------------------------------------

std::string PlayerChat::OwnPlayerName() const {
    // Object names come with every spawn, so each client knows every player's name.
    const Player* own = Player::localPlayer(world());
    // Without a local player the name is empty, and local lines from named senders are then
    // labelled as received.
    return own ? own->gameObject().name() : "";
}

void PlayerChat::RpcMsgLocal(const std::string& sender, const std::string& message) {
    // The call reaches the sender's client too if it observes the player, so the name decides
    // between the two labels.
    const std::string& identifier =
        sender == OwnPlayerName() ? local.identifierOut : local.identifierIn;
    AddMessage({ChatChannel::Local, sender, identifier, message,
                ReplyPrefix(whisper.command, sender), local.textTemplate});
}

void PlayerChat::TargetMsgWhisperFrom(const std::string& sender, const std::string& message) {
    AddMessage({ChatChannel::Whisper, sender, whisper.identifierIn, message,
                ReplyPrefix(whisper.command, sender), whisper.textTemplate});
}

void PlayerChat::TargetMsgWhisperTo(const std::string& receiver, const std::string& message) {
    // The sender field carries the receiver here: with identifierOut "(TO)" the line reads
    // "Ann(TO): hi", and a click on it prepares another whisper to Ann.
    AddMessage({ChatChannel::Whisper, receiver, whisper.identifierOut, message,
                ReplyPrefix(whisper.command, receiver), whisper.textTemplate});
}

void PlayerChat::TargetMsgInfo(const std::string& message) {
    // There is nobody to answer, so both the sender and the reply prefix stay empty.
    AddMessage({ChatChannel::Info, "", info.identifierIn, message, "", info.textTemplate});
}

void PlayerChat::OnStartLocalPlayer() {
    // These lines go straight to the local listeners; nothing is sent to the server.
    AddMessage({ChatChannel::Info, "", info.identifierIn, "  Use /w NAME to whisper", "",
                info.textTemplate});
    // Samples of how whispers and local messages look.
    AddMessage({ChatChannel::Whisper, "Someone", whisper.identifierIn, "Are you there?",
                ReplyPrefix(whisper.command, "Someone"), whisper.textTemplate});
    AddMessage({ChatChannel::Local, "Someone", local.identifierIn, "Hello!",
                ReplyPrefix(whisper.command, "Someone"), local.textTemplate});
}

void PlayerChat::AddMessage(ChatMessage message) {
    world().Registry<ChatLines>().onLine.Invoke(message);
}

void RegisterChatComponents(ComponentRegistry& registry) {
    registry.Register<PlayerChat>("PlayerChat");
}

}  // namespace survival
