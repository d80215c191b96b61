#pragma once
// The locations the lobby can load: each with its scene's build index, a name, a picture
// colour and an info text, and the one chosen. The lobby shows the chosen one; its arrows
// browse.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/math/vector.h"

namespace survival {

class Image;
class Text;

struct Location {
    std::string name;
    int sceneIndex = 0;
    Vec4 picture{0.3f, 0.3f, 0.3f, 1};
    std::string info;
};

class LocationChooser : public Component {
  public:
    std::vector<Location> locations;
    int chosen = 0;
    Ref<Image> picture;
    Ref<Text> nameText;
    Ref<Text> infoText;

    /// The chosen location, or nullptr when there are none.
    const Location* Chosen() const;
    /// Moves the choice by `step`, wrapping round.
    void Browse(int step);

  protected:
    void Update() override;
};

}  // namespace survival
