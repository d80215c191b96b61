// The server's flat table of connections answers as a map by id would: finds, the walk in id
// order and the first id at or after a cursor, through adds, replacements and removals in any
// order.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/net/connection_table.h"

namespace survival {
namespace {

TEST(ConnectionTable, AnswersAsAMapByIdThroughChurn) {
    ConnectionTable table;
    std::map<ConnectionId, NetworkConnection*> expected;
    std::mt19937 random(11);
    for (int round = 0; round < 3000; ++round) {
        const auto id = static_cast<ConnectionId>(1 + random() % 200);
        if (random() % 3 == 0) {
            table.Erase(id);
            expected.erase(id);
        } else {
            auto connection =
                std::make_unique<NetworkConnection>(id, "peer", NetworkConnection::Link{}, false);
            expected[id] = connection.get();
            ASSERT_EQ(&table.Put(id, std::move(connection)), expected[id]);
        }
        if (round % 50 != 0) continue;
        ASSERT_EQ(table.size(), expected.size());
        auto want = expected.begin();
        for (const auto& [key, connection] : table) {
            ASSERT_EQ(key, want->first) << "walk out of id order after round " << round;
            ASSERT_EQ(connection.get(), want->second);
            ++want;
        }
        for (ConnectionId probe = 0; probe <= 201; ++probe) {
            const auto it = expected.find(probe);
            ASSERT_EQ(table.Find(probe), it == expected.end() ? nullptr : it->second);
            const auto next = expected.lower_bound(probe);
            const auto got = table.lower_bound(probe);
            ASSERT_EQ(got == table.end(), next == expected.end());
            if (next != expected.end()) {
                ASSERT_EQ(got->first, next->first);
            }
        }
    }
}

}  // namespace
}  // namespace survival
