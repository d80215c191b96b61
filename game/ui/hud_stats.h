#pragma once
// The five survival stat lines that the HUD and the status panel share: a slider with the
// stat's share and a text with its numbers.

#include <string>

#include "engine/core/ref.h"

namespace survival {

class Player;
class Slider;
class Text;

struct HudStatElements {
    Ref<Slider> healthSlider;
    Ref<Text> healthStatus;
    Ref<Slider> hydrationSlider;
    Ref<Text> hydrationStatus;
    Ref<Slider> nutritionSlider;
    Ref<Text> nutritionStatus;
    Ref<Slider> temperatureSlider;
    Ref<Text> temperatureStatus;
    Ref<Slider> enduranceSlider;
    Ref<Text> enduranceStatus;
    std::string temperatureUnit = "°C";
    int temperatureDecimalDigits = 1;

    template <class V>
    void StatFields(V& v) {
        v("temperatureUnit", temperatureUnit);
        v("temperatureDecimalDigits", temperatureDecimalDigits);
    }

    /// Writes `player`'s stats into the elements that are set (a stat it lacks is left alone).
    void ShowStats(const Player& player) const;
};

}  // namespace survival
