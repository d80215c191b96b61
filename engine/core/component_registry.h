#pragma once
// Component types by name, so that templates can create them and fill their settings.
// Built once at start-up, then read-only.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/fields.h"

namespace survival {

class ComponentRegistry {
  public:
    struct Entry {
        std::string name;
        std::type_index type;
        std::function<std::unique_ptr<Component>()> create;
        /// Applies settings; throws ContentError naming the field.
        std::function<void(Component&, JsonFieldReader&)> read;
        std::function<Json(Component&)> write;
        /// Parameterless operations that configured events may call, by name.
        std::unordered_map<std::string, std::function<void(Component&)>> operations;
    };

    /// Returned by Register to add the type's named operations.
    template <class T>
    class Registration {
      public:
        explicit Registration(Entry& entry) : entry_(entry) {}
        /// Lets configured events call `T::method` as "Name.operation".
        template <void (T::*Method)()>
        Registration& Operation(std::string operation) {
            entry_.operations[std::move(operation)] = [](Component& c) {
                (static_cast<T&>(c).*Method)();
            };
            return *this;
        }

      private:
        Entry& entry_;
    };

    /// Registers T under `name`. T's settings are those its Fields visitor names.
    template <class T>
    Registration<T> Register(std::string name) {
        Entry entry{name,
                    std::type_index(typeid(T)),
                    [] { return MakeComponent<T>(); },
                    [](Component& c, JsonFieldReader& reader) {
                        if constexpr (HasFields<T, JsonFieldReader>)
                            static_cast<T&>(c).Fields(reader);
                    },
                    [](Component& c) {
                        JsonFieldWriter writer;
                        if constexpr (HasFields<T, JsonFieldWriter>)
                            static_cast<T&>(c).Fields(writer);
                        return writer.json();
                    },
                    {}};
        byType_.insert_or_assign(entry.type, name);
        return Registration<T>(byName_.insert_or_assign(name, std::move(entry)).first->second);
    }

    const Entry* Find(std::string_view name) const {
        auto it = byName_.find(std::string(name));
        return it == byName_.end() ? nullptr : &it->second;
    }
    /// The registered name of a component's type, empty when unregistered.
    std::string NameOf(const Component& component) const {
        auto it = byType_.find(std::type_index(typeid(component)));
        return it == byType_.end() ? std::string() : it->second;
    }
    /// The settings of a component as JSON, for debugging.
    Json Describe(Component& component) const {
        const Entry* entry = Find(NameOf(component));
        return entry ? entry->write(component) : Json::object();
    }

  private:
    std::unordered_map<std::string, Entry> byName_;
    std::unordered_map<std::type_index, std::string> byType_;
};

}  // namespace survival
