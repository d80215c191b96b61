// The flat net id table answers as a map would through inserts and erases in any order,
// wrapped probe runs and growth included.

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/net/net_id_index.h"

namespace survival {
namespace {

NetworkIdentity* Fake(uint32_t n) {
    return reinterpret_cast<NetworkIdentity*>(static_cast<uintptr_t>(n) * 16);
}

TEST(NetIdIndex, AnswersAsAMapThroughChurn) {
    NetIdIndex index;
    std::map<uint32_t, NetworkIdentity*> expected;
    std::mt19937 random(7);
    // Ids that share home slots (multiples of the table size) and the run across its end.
    std::vector<uint32_t> ids;
    for (uint32_t i = 1; i <= 400; ++i)
        ids.push_back(i);
    for (uint32_t k = 1; k <= 40; ++k) {
        ids.push_back(k * 64 + 63);
        ids.push_back(k * 1024);
    }
    for (int round = 0; round < 20000; ++round) {
        const uint32_t id = ids[random() % ids.size()];
        if (random() % 3 == 0) {
            index.Erase(id);
            expected.erase(id);
        } else {
            index.Insert(id, Fake(id + round));
            expected[id] = Fake(id + round);
        }
        if (round % 97 == 0)
            for (uint32_t probe : ids) {
                auto it = expected.find(probe);
                ASSERT_EQ(index.Find(probe), it == expected.end() ? nullptr : it->second)
                    << "id " << probe << " after round " << round;
            }
    }
    EXPECT_EQ(index.size(), expected.size());
    EXPECT_EQ(index.Find(0), nullptr);
    EXPECT_EQ(NetIdIndex().Find(5), nullptr);
}

}  // namespace
}  // namespace survival
