/*
 * Keeps an index into a list of locations and, each update, copies the selected entry into
 * whichever picture and texts are bound.
 */
#include "game/ui/location_chooser.h"

#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace survival {

const Location* LocationChooser::Chosen() const {
    if (chosen < 0 || chosen >= static_cast<int>(locations.size())) return nullptr;
    return &locations[static_cast<std::size_t>(chosen)];
}

void LocationChooser::Browse(int step) {
    const int count = static_cast<int>(locations.size());
    if (count == 0) return;
    // The second modulo lifts a negative remainder: with 4 locations, a step of -1 from 0 gives
    // (-1 + 4) % 4 = 3.
    chosen = ((chosen + step) % count + count) % count;
}

void LocationChooser::Update() {
    const Location* location = Chosen();
    if (!location) return;
    if (Image* image = picture.Get()) image->color = location->picture;
    if (Text* text = nameText.Get()) text->text = location->name;
    if (Text* text = infoText.Get()) text->text = location->info;
}

}  // namespace survival
