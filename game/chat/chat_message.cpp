/*
 * Turns chat data into text and back: channel names, the JSON form of the channel settings, and
 * the finished line with or without markup.
 */
#include "game/chat/chat_message.h"

#include "engine/ui/rich_text.h"

namespace survival {

const char* ChannelName(ChatChannel channel) {
    switch (channel) {
        case ChatChannel::Whisper:
            return "whisper";
        case ChatChannel::Info:
            return "info";
        case ChatChannel::Local:
            break;
    }
    // Reached for Local and for any value outside the enumeration, so the result is never null.
    return "local";
}

void FieldCodec<ChannelInfo>::Read(const Json& j, ChannelInfo& v) {
    if (!j.is_object()) throw FieldTypeError("expected an object");
    // Filled as a copy, so an error halfway leaves v untouched, and keys that are left out keep
    // the values v came with.
    ChannelInfo value = v;
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string* field = it.key() == "command"         ? &value.command
                             : it.key() == "identifierOut" ? &value.identifierOut
                             : it.key() == "identifierIn"  ? &value.identifierIn
                             : it.key() == "textTemplate"  ? &value.textTemplate
                                                           : nullptr;
        // Unknown keys are errors, so a misspelt setting is reported and not silently ignored.
        if (!field) throw FieldTypeError(it.key() + ": unknown field");
        if (!it->is_string()) throw FieldTypeError(it.key() + ": expected a text");
        *field = it->get<std::string>();
    }
    v = std::move(value);
}

Json FieldCodec<ChannelInfo>::Write(const ChannelInfo& v) {
    return Json{{"command", v.command},
                {"identifierOut", v.identifierOut},
                {"identifierIn", v.identifierIn},
                {"textTemplate", v.textTemplate}};
}

std::string ChatMessage::Construct() const {
    // The identifier is configuration, so designers may style it.
    return "<b>" + EscapeRichText(sender) + identifier + ":</b> " + EscapeRichText(message);
}

std::string ChatMessage::PlainText() const {
    // Sender "Ann", identifier "(TO)" and message "hi" give "Ann(TO): hi". Nothing is escaped
    // here, so this text is not for display as markup.
    return sender + identifier + ": " + message;
}

}  // namespace survival
