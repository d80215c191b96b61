#pragma once
// The client's chat window: a scrolling list of the last lines and one text input. It shows
// while the local player exists; Return opens the input, Return again hands the line to the
// player's chat and keeps what it gives back (the whisper prefix). Clicking a line that can be
// answered puts its reply prefix into the input. While the input has focus the player neither
// moves nor looks around (the game's keys and mouse look leave a focused text field alone).

#include <vector>

#include "engine/core/component.h"
#include "engine/input/key_code.h"
#include "game/chat/chat_message.h"

namespace survival {

class GameObject;
class InputField;
class ScrollRect;
class UiRect;
class UIChatEntry;
class World;

class UIChat : public Component {
  public:
    /// Hidden while there is no local player.
    Ref<GameObject> panel;
    Ref<InputField> messageInput;
    /// The parent of the line objects, inside `scrollRect`.
    Ref<UiRect> content;
    Ref<ScrollRect> scrollRect;
    /// The keys that open the input and send its line (the keypad's Enter arrives as Return).
    std::vector<KeyCode> activationKeys{KeyCode::Return};
    /// Most lines kept; the oldest go first.
    int keepHistory = 100;
    /// The activation key press of this frame has already sent a line.
    bool eatActivation = false;
    /// Height of one row of a line, in pixels, for lines made without a template.
    float lineHeight = 20;

    template <class V>
    void Fields(V& v) {
        v("activationKeys", activationKeys);
        v("keepHistory", keepHistory);
        v("lineHeight", lineHeight);
    }

    /// Builds the window (canvas, panel, scroll view, input) in `world`'s interface.
    static UIChat& Create(World& world);

    /// Adds one line, the oldest going when `keepHistory` are shown.
    void AddMessage(const ChatMessage& message);
    /// A line was clicked: its reply prefix goes into the input, which takes the focus.
    void OnEntryClicked(UIChatEntry& entry);
    /// Brings the newest line into view.
    void AutoScroll();
    /// Puts the input's caret at the end of its text.
    void MoveTextEnd();
    /// The lines shown, oldest first.
    std::vector<UIChatEntry*> entries() const;

  protected:
    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    bool ActivationPressed() const;
    /// Opens the input: it takes the focus.
    void Focus();
    void OnEndEdit();
    GameObject& CreateLine(const ChatMessage& message);
    /// Stacks the lines from the top of the content, each as high as its text needs.
    void StackLines();
};

}  // namespace survival
