#pragma once
// Scatters loot when its entity dies: each entry of the loot table is rolled on its own and
// the winners are spawned as item drops at reachable random points around the body.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/fields.h"
#include "game/common/network_component_non_alloc.h"

namespace survival {

/// One loot-table entry: an item-drop template and the chance (0 to 1) that it is spawned.
struct ItemDropChance {
    std::string drop;
    float probability = 0;
};

template <>
struct FieldCodec<ItemDropChance> {
    static void Read(const Json& j, ItemDropChance& v) {
        if (!j.is_object() || !j.contains("drop") || !j["drop"].is_string())
            throw FieldTypeError("expected {\"drop\": template name, \"probability\": 0 to 1}");
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "drop" && it.key() != "probability")
                throw FieldTypeError("unknown key " + it.key());
        v.drop = j["drop"].get<std::string>();
        if (j.contains("probability")) FieldCodec<float>::Read(j["probability"], v.probability);
    }
    static Json Write(const ItemDropChance& v) {
        return {{"drop", v.drop}, {"probability", v.probability}};
    }
};

class DropRandomItemsOnDeath : public NetworkComponentNonAlloc {
  public:
    std::vector<ItemDropChance> dropChances;
    /// Radius of the circle around the body in which drops land.
    float radiusMultiplier = 1;
    /// Attempts allowed to find a reachable landing point.
    int32_t dropSolverAttempts = 3;
    /// Seed of the loot rolls; 0 seeds from the system's entropy.
    uint32_t seed = 0;

    template <class V>
    void Fields(V& v) {
        v("dropChances", dropChances);
        v("radiusMultiplier", radiusMultiplier);
        v("dropSolverAttempts", dropSolverAttempts);
        v("seed", seed);
    }

    /// Server: rolls each entry and spawns the winners.
    void OnDeath();
    /// Server: spawns one drop of the template at a reachable point near the object.
    void DropItemAtRandomPosition(const std::string& dropTemplate);

  protected:
    void Awake() override;

  private:
    std::mt19937 random_;
};

}  // namespace survival
