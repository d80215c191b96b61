// The in-memory network as the server's transport: packets wait for Flush, keep their order
// and bytes, and nothing sent before a disconnect is lost behind it.

#include <gtest/gtest.h>

#include "engine/core/time.h"
#include "engine/net/memory_transport.h"

namespace survival {
namespace {

struct Received {
    std::vector<TransportEvent::Type> types;
    std::vector<std::vector<uint8_t>> packets;
};

Received PollClient(ClientTransport& client) {
    Received received;
    client.Poll([&](const TransportEvent& event) {
        received.types.push_back(event.type);
        if (event.type == TransportEvent::Type::Data)
            received.packets.emplace_back(event.data.begin(), event.data.end());
    });
    return received;
}

/// A server with one client connected to it.
struct Link {
    std::shared_ptr<MemoryNetwork> network = std::make_shared<MemoryNetwork>();
    std::unique_ptr<ServerTransport> server = network->Listen("s");
    std::unique_ptr<ClientTransport> client = network->Connect("s");
    ConnectionId id = 0;

    Link() {
        EXPECT_TRUE(server->Start());
        EXPECT_TRUE(client->Connect());
        server->Poll([&](const TransportEvent& event) { id = event.connection; });
        EXPECT_EQ(PollClient(*client).types,
                  std::vector<TransportEvent::Type>{TransportEvent::Type::Connected});
    }
};

TEST(MemoryTransport, PacketsGoAtFlushInOrderWithTheirOwnBytes) {
    Link link;
    // Short after long after short, over frames: reused buffers must carry no leftovers.
    const std::vector<std::vector<std::vector<uint8_t>>> frames = {
        {{1, 2, 3}, std::vector<uint8_t>(300, 7), {9}},
        {{4}, {}, std::vector<uint8_t>(50, 8)},
        {std::vector<uint8_t>(2000, 5), {6, 6}},
    };
    for (const auto& frame : frames) {
        for (const auto& packet : frame)
            link.server->Send(link.id, 0, packet);
        EXPECT_TRUE(PollClient(*link.client).packets.empty()) << "nothing before the flush";
        link.server->Flush();
        EXPECT_EQ(PollClient(*link.client).packets, frame);
        // The client's packets come back to the server the same way.
        for (const auto& packet : frame)
            link.client->Send(0, packet);
        std::vector<std::vector<uint8_t>> echoed;
        link.server->Poll([&](const TransportEvent& event) {
            echoed.emplace_back(event.data.begin(), event.data.end());
        });
        EXPECT_EQ(echoed, frame);
    }
}

TEST(MemoryTransport, WhatWasSentBeforeADisconnectArrivesFirst) {
    Link link;
    link.server->Send(link.id, 0, std::vector<uint8_t>{42});
    link.server->Disconnect(link.id);
    link.server->Send(link.id, 0, std::vector<uint8_t>{43});  // too late: the link is closed
    link.server->Flush();
    const Received received = PollClient(*link.client);
    EXPECT_EQ(received.types, (std::vector<TransportEvent::Type>{
                                  TransportEvent::Type::Data, TransportEvent::Type::Disconnected}));
    EXPECT_EQ(received.packets, std::vector<std::vector<uint8_t>>{{42}});
}

TEST(MemoryTransport, StoppingSendsWhatWaitsThenCloses) {
    Link link;
    link.server->Send(link.id, 1, std::vector<uint8_t>{1, 2});
    link.server->Stop();
    const Received received = PollClient(*link.client);
    EXPECT_EQ(received.types, (std::vector<TransportEvent::Type>{
                                  TransportEvent::Type::Data, TransportEvent::Type::Disconnected}));
}

}  // namespace
}  // namespace survival
