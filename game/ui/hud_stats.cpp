/*
 * Sends each stat of a player through ShowLine, which fills a slider and a text and tolerates
 * either being unset. Temperature differs from the other four in how its text is formatted.
 */
#include "game/ui/hud_stats.h"

#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game/player/player.h"
#include "game/survival/energies.h"
#include "game/ui/hud_text.h"

namespace survival {

namespace {
void ShowLine(const Energy* energy, const Ref<Slider>& slider, const Ref<Text>& status,
              const std::string& line) {
    if (!energy) return;
    if (Slider* s = slider.Get()) s->SetValue(energy->Percent());
    if (Text* t = status.Get()) t->text = line;
}
void ShowLine(const Energy* energy, const Ref<Slider>& slider, const Ref<Text>& status) {
    // Checked here as well, because the text is built from `energy` before the other overload can
    // test it.
    if (energy)
        ShowLine(energy, slider, status, hud_text::StatLine(energy->current(), energy->max()));
}
}  // namespace

void HudStatElements::ShowStats(const Player& player) const {
    ShowLine(player.health(), healthSlider, healthStatus);
    ShowLine(player.hydration(), hydrationSlider, hydrationStatus);
    ShowLine(player.nutrition(), nutritionSlider, nutritionStatus);
    ShowLine(player.endurance(), enduranceSlider, enduranceStatus);
    // Temperatures are whole hundredths of a degree, so they need their own line: 3712 with one
    // digit reads 37.1.
    if (const Temperature* t = player.temperature())
        ShowLine(t, temperatureSlider, temperatureStatus,
                 hud_text::TemperatureLine(t->current(), t->max(), temperatureDecimalDigits,
                                           temperatureUnit));
}

}  // namespace survival
