#pragma once
// The lobby scene "MainLobby": banners slide in when it starts; the level selection slides its
// controls in and out; Play runs the loading sequence (loading bar to half, the picture, the
// tips, the bar to full), each step when the last animation completes, and then loads the
// world scene of the chosen location.

#include "engine/core/component.h"

namespace survival {

class GameObject;
class Image;
class LocationChooser;
class UiRect;

class LobbyManager : public Component {
  public:
    Ref<UiRect> Leftbanners;
    Ref<UiRect> rightbanner1;
    Ref<UiRect> rightbanner2;
    /// The loading overlay, shown when the sequence starts.
    Ref<UiRect> splash;
    Ref<UiRect> zombiepng;
    Ref<UiRect> tipstext;
    Ref<UiRect> back;
    Ref<UiRect> play;
    Ref<UiRect> topinfo;
    Ref<GameObject> levelSelection;
    Ref<Image> loadingbar;
    Ref<LocationChooser> chooser;

    /// Shows or hides the level selection.
    void levelselectionscreen(bool show);
    /// Starts the loading sequence.
    void LoadWorldScene();
    // The completion steps of the sequence, in order.
    void doanimate();
    void movetext();
    void loadscene();
    /// Stops every animation and loads the chosen location's scene.
    void loadworld();

  protected:
    void Start() override;

  private:
    /// Runs `step` of this lobby once the tween of `steps` completes (not when it is stopped).
    void Then(std::vector<struct TweenStep> steps, void (LobbyManager::*step)());
};

}  // namespace survival
