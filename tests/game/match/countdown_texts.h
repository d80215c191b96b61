#pragma once
// What the match's countdown line shows, in order, from X down to I.

#include <string>
#include <vector>

namespace survival::test {

inline std::vector<std::string> CountdownTexts() {
    std::vector<std::string> texts;
    for (const char* numeral : {"X", "IX", "VIII", "VII", "VI", "V", "IV", "III", "II", "I"})
        texts.push_back(std::string("Zombies incoming in ") + numeral);
    return texts;
}

}  // namespace survival::test
