#pragma once
// An event whose listeners are set per object in content: a list of "Component.Operation"
// names on the same object, for example
//   { "type": "Health", "onEmpty": ["OnDeathRespawn.OnDeath", "DropRandomItemsOnDeath.OnDeath"] }
// The owner binds it once (usually in Awake); code may add listeners of its own as well.

#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/fields.h"

namespace survival {

class Component;

class ConfiguredEvent : public Event<> {
  public:
    /// Operation names in call order, "Component.Operation".
    std::vector<std::string> targets;

    /// Resolves `targets` on `owner`'s object through the world's component registry and
    /// adds them as listeners. An unknown component or operation is logged and skipped.
    void Bind(Component& owner);

  private:
    bool bound_ = false;
};

template <>
struct FieldCodec<ConfiguredEvent> {
    static void Read(const Json& j, ConfiguredEvent& v) {
        FieldCodec<std::vector<std::string>>::Read(j, v.targets);
    }
    static Json Write(const ConfiguredEvent& v) {
        return FieldCodec<std::vector<std::string>>::Write(v.targets);
    }
};

}  // namespace survival
