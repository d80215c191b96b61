#pragma once
// The window's scripted chat, for tests and demos: the local player types a line into the chat
// window and sends it, then opens the input again and clicks the line that came back.

#include <string>

#include "apps/survival/client/client_options.h"

namespace survival {

/// Types `text` once the local player is in the world; logs "chat script: window shows: LINE"
/// for each line and "chat script: input holds: TEXT" once the click is done.
void ScriptChat(ClientOptions& window, const std::string& text);

}  // namespace survival
