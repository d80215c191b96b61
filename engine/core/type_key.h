#pragma once
// A key per type that is cheap to hash and compare: the address of a variable made once per
// type in the program (hashing a type's name, as std::type_index does, costs a walk of it).

namespace survival::detail {

template <class T>
inline constexpr char kTypeKeyOf = 0;

/// The key of type T.
template <class T>
constexpr const void* TypeKey() {
    return &kTypeKeyOf<T>;
}

}  // namespace survival::detail
