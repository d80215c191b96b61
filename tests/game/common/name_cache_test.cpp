#include <gtest/gtest.h>

#include "game/common/network_component_non_alloc.h"
#include "tests/support/test_world.h"

namespace survival {
namespace {

class Furnace : public NetworkComponentNonAlloc {};

TEST(NetworkComponentNonAlloc, NameIsReadOnceThenCachedAndSetTogether) {
    test::TestWorld world;
    GameObject& object = world.CreateObject("Furnace1");
    auto& furnace = object.AddComponent<Furnace>();
    const std::string& first = furnace.name();
    EXPECT_EQ(first, "Furnace1");
    EXPECT_EQ(&furnace.name(), &first);
    // A rename behind the cache's back is not seen: the name is not read a second time.
    object.SetName("Renamed");
    EXPECT_EQ(furnace.name(), "Furnace1");
    // The setter renames both.
    furnace.SetName("Furnace2");
    EXPECT_EQ(furnace.name(), "Furnace2");
    EXPECT_EQ(object.name(), "Furnace2");
    // A blank name is no name: it is read again.
    GameObject& blank = world.CreateObject(" ");
    auto& other = blank.AddComponent<Furnace>();
    EXPECT_EQ(other.name(), " ");
    blank.SetName("Named later");
    EXPECT_EQ(other.name(), "Named later");
}

}  // namespace
}  // namespace survival
