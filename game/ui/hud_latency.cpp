/*
 * Looks up the session's client each frame and either writes its round-trip time as coloured text
 * or disables the text.
 */
#include "game/ui/hud_latency.h"

#include "engine/core/world.h"
#include "engine/net/network_client.h"
#include "engine/ui/text.h"
#include "game/session/session_manager.h"

namespace survival {

void UILatency::Update() {
    Text* text = latencyText.Get();
    if (!text) return;
    const SessionManager* manager = world().FindObjectOfType<SessionManager>();
    const NetworkClient* client = manager ? manager->client() : nullptr;
    const bool connected = client && client->isConnected();
    text->SetEnabled(connected);
    if (!connected) return;
    // The component itself is passed as the LatencyColors it inherits; its thresholds are in
    // seconds, like rtt.
    text->color = hud_text::LatencyColor(client->rtt(), *this);
    text->text = hud_text::LatencyLine(client->rtt());
}

}  // namespace survival
