#pragma once
// Keys and mouse buttons by name, as content and settings write them ("LeftShift", "Alpha1").

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/fields.h"

namespace survival {

#define SURVIVAL_KEY_CODES(X)                                                                     \
    X(None)                                                                                       \
    X(Backspace)                                                                                  \
    X(Tab)                                                                                        \
    X(Return)                                                                                     \
    X(Escape) X(Space) X(Delete) X(Insert) X(Home) X(End) X(PageUp) X(PageDown) X(UpArrow)        \
        X(DownArrow) X(LeftArrow) X(RightArrow) X(Alpha0) X(Alpha1) X(Alpha2) X(Alpha3) X(Alpha4) \
            X(Alpha5) X(Alpha6) X(Alpha7) X(Alpha8) X(Alpha9) X(A) X(B) X(C) X(D) X(E) X(F) X(G)  \
                X(H) X(I) X(J) X(K) X(L) X(M) X(N) X(O) X(P) X(Q) X(R) X(S) X(T) X(U) X(V) X(W)   \
                    X(X) X(Y) X(Z) X(F1) X(F2) X(F3) X(F4) X(F5) X(F6) X(F7) X(F8) X(F9) X(F10)   \
                        X(F11) X(F12) X(Minus) X(Equals) X(Comma) X(Period) X(Slash) X(BackQuote) \
                            X(LeftShift) X(RightShift) X(LeftControl) X(RightControl) X(LeftAlt)  \
                                X(RightAlt) X(Mouse0) X(Mouse1) X(Mouse2) X(Mouse3) X(Mouse4)

enum class KeyCode {
#define SURVIVAL_KEY_ENUM(name) name,
    SURVIVAL_KEY_CODES(SURVIVAL_KEY_ENUM)
#undef SURVIVAL_KEY_ENUM
        Count
};

/// The key's name ("LeftShift"); "None" for values out of range.
std::string_view KeyName(KeyCode key);
/// The key with this exact name, or nothing.
std::optional<KeyCode> ParseKeyCode(std::string_view name);
/// The key for mouse button 0 (primary), 1 (secondary), 2 (middle), 3 and 4.
KeyCode MouseButtonKey(int button);

/// Keys are written by name in content; a number is accepted as well.
template <>
struct FieldCodec<KeyCode> {
    static void Read(const Json& j, KeyCode& v) {
        if (j.is_string()) {
            if (auto key = ParseKeyCode(j.get<std::string>())) {
                v = *key;
                return;
            }
            throw FieldTypeError("unknown key \"" + j.get<std::string>() + "\"");
        }
        if (j.is_number_integer() && j.get<int64_t>() >= 0 &&
            j.get<int64_t>() < static_cast<int64_t>(KeyCode::Count)) {
            v = static_cast<KeyCode>(j.get<int64_t>());
            return;
        }
        throw FieldTypeError("expected a key name");
    }
    static Json Write(KeyCode v) { return std::string(KeyName(v)); }
};

}  // namespace survival
