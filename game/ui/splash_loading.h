#pragma once
// The splash scene: its loading bar fills in 2 s, then the lobby scene "MainLobby" loads.

#include "engine/core/component.h"

namespace survival {

class Image;

class SplashLoading : public Component {
  public:
    static constexpr const char* k_LobbyScene = "MainLobby";
    static constexpr float k_FillSeconds = 2;

    /// The bar whose fill amount, 0 to 1, shows the progress.
    Ref<Image> loadingbar;

  protected:
    void Start() override;
};

/// A loading bar drawn as the share of its track that its fill amount gives: the image's
/// rectangle is stretched over that share of its parent (the track) from the left.
class HorizontalFill : public Component {
  protected:
    void LateUpdate() override;
};

/// Loads `scene` into the world through its scene manager; false (logged) without one.
bool LoadSceneNamed(World& world, const std::string& scene);

}  // namespace survival
