#pragma once
// What a chat line is made of: the channel settings and the line a client shows.

#include <string>

#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace survival {

enum class ChatChannel { Local, Whisper, Info };

/// "local", "whisper" or "info" (the bots print it).
const char* ChannelName(ChatChannel channel);

/// The settings of one channel. In content: { "command": "/w", "identifierOut": "(TO)",
/// "identifierIn": "(FROM)", "textTemplate": "ChatLineWhisper" }; keys left out keep their
/// defaults.
struct ChannelInfo {
    /// The prefix that selects the channel in typed text.
    std::string command;
    /// Put after the name on lines about messages the local player sent.
    std::string identifierOut;
    /// Put after the name on lines about received messages.
    std::string identifierIn;
    /// Name of the object template the chat window makes this channel's lines from; empty: the
    /// window's own line.
    std::string textTemplate;
};

template <>
struct FieldCodec<ChannelInfo> {
    static void Read(const Json& j, ChannelInfo& v);
    static Json Write(const ChannelInfo& v);
};

/// One line of the chat window.
struct ChatMessage {
    ChatChannel channel = ChatChannel::Local;
    std::string sender;
    std::string identifier;
    std::string message;
    /// Put into the input field when the line is clicked; empty when it cannot be answered.
    std::string replyPrefix;
    std::string textTemplate;

    /// The line in the interface's markup: the name and label in bold, then the message. What
    /// players wrote (name and message) is escaped, so it shows exactly as written.
    std::string Construct() const;
    /// The same without markup: "sender" + "identifier" + ": " + "message".
    std::string PlainText() const;
};

/// Where a client's chat lines go: the chat window and whoever else listens (bots print them).
struct ChatLines {
    Event<const ChatMessage&> onLine;
};

}  // namespace survival
