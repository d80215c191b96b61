/*
 * Builds the chat window and links it to the local player's chat. Incoming lines arrive through
 * ChatLines and go to AddMessage, which drops the oldest line if needed, creates the new one,
 * restacks them all and scrolls to the end. Outgoing text starts with an activation key in Update,
 * which calls Focus, and ends in OnEndEdit, which submits it. Both look at the same key press, so
 * eatActivation keeps the press that sends a message from opening the input again.
 */
#include "game/ui/chat_window.h"

#include <algorithm>
#include <cmath>

#include "engine/core/content.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/object_template.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_system.h"
#include "game/chat/chat_text.h"
#include "game/chat/player_chat.h"
#include "game/common/data_asset_non_alloc.h"
#include "game/player/player.h"
#include "game/ui/chat_entry.h"

namespace survival {

namespace {

// The window's place and size: the bottom left corner of the screen.
constexpr float kMargin = 10;
constexpr float kWidth = 560;
constexpr float kHeight = 240;
constexpr float kInputHeight = 30;
// Average glyph width as a share of the font size, to tell how many rows a line wraps into.
constexpr float kGlyphWidth = 0.55f;

// Null until this client's player is in the world, and also when that player has no chat
// component; callers have to check.
PlayerChat* LocalChat(World& world) {
    Player* player = Player::localPlayer(world);
    return player ? player->GetComponent<PlayerChat>() : nullptr;
}

UiRect& AddRect(GameObject& object) {
    return object.AddComponent<UiRect>();
}

}  // namespace

UIChat& UIChat::Create(World& world) {
    GameObject& canvas = world.CreateObject("ChatCanvas");
    canvas.AddComponent<Canvas>().sortOrder = 10;
    AddRect(canvas).Stretch();

    GameObject& root = world.CreateObject("Chat", &canvas.transform());
    AddRect(root).Stretch();
    GameObject& panel = world.CreateObject("ChatPanel", &root.transform());
    UiRect& frame = AddRect(panel);
    frame.anchorMin = frame.anchorMax = frame.pivot = {0, 1};
    frame.anchoredPosition = {kMargin, -kMargin};
    frame.sizeDelta = {kWidth, kHeight};
    panel.AddComponent<Image>().color = {0, 0, 0, 0.45f};

    GameObject& view = world.CreateObject("ChatScroll", &panel.transform());
    UiRect& viewRect = AddRect(view);
    viewRect.Stretch(4);
    // These values make room for the input row: the view is 240 - 30 - 12 = 198 high and 560 - 8 =
    // 552 wide, and the shift of 17 moves it away from the input.
    viewRect.anchoredPosition = {0, -kInputHeight / 2 - 2};
    viewRect.sizeDelta = {-8, -kInputHeight - 12};
    view.AddComponent<Image>().color = {0, 0, 0, 0};  // catches the wheel and drags
    auto& scroll = view.AddComponent<ScrollRect>();
    GameObject& lines = world.CreateObject("ChatContent", &view.transform());
    UiRect& linesRect = AddRect(lines);
    linesRect.anchorMin = {0, 0};
    linesRect.anchorMax = {1, 0};
    linesRect.pivot = {0, 0};
    // The height starts at 0 and is set by StackLines as lines come in.
    linesRect.sizeDelta = {0, 0};
    scroll.content = &linesRect;

    GameObject& input = world.CreateObject("ChatInput", &panel.transform());
    UiRect& inputRect = AddRect(input);
    inputRect.anchorMin = {0, 1};
    inputRect.anchorMax = {1, 1};
    inputRect.pivot = {0.5f, 1};
    inputRect.anchoredPosition = {0, -4};
    inputRect.sizeDelta = {-8, kInputHeight};
    auto& field = input.AddComponent<InputField>();
    field.placeholder = "Press Return to chat";
    field.backgroundColor = {0.1f, 0.1f, 0.12f, 0.85f};
    field.textColor = {0.95f, 0.95f, 0.95f, 1};
    field.interactable = false;  // until Return opens it

    // The component sits on the root and not on the panel, because Update switches the panel off
    // while there is no local chat and must keep running to switch it on again.
    auto& chat = root.AddComponent<UIChat>();
    chat.panel = &panel;
    chat.messageInput = &field;
    chat.content = &linesRect;
    chat.scrollRect = &scroll;
    return chat;
}

void UIChat::Awake() {
    world().Registry<ChatLines>().onLine.AddListener(
        lifetime(), [this](const ChatMessage& message) { AddMessage(message); });
}

// Create fills in messageInput only after AddComponent has returned, so the input's listener is
// added here and not in Awake.
void UIChat::Start() {
    if (InputField* input = messageInput.Get())
        input->onEndEdit.AddListener(lifetime(), [this](const std::string&) { OnEndEdit(); });
}

bool UIChat::ActivationPressed() const {
    const Input& input = Input::Of(world());
    return std::any_of(activationKeys.begin(), activationKeys.end(),
                       [&](KeyCode key) { return input.GetKeyDown(key); });
}

void UIChat::Update() {
    GameObject* shown = panel.Get();
    PlayerChat* chat = LocalChat(world());
    if (shown) shown->SetActive(chat != nullptr);
    InputField* input = messageInput.Get();
    if (!chat || !input) return;
    input->characterLimit = chat->maxLength;
    // The flag blocks a single check: if OnEndEdit has set it, this test fails once and the next
    // line clears it.
    if (ActivationPressed() && !eatActivation) Focus();
    eatActivation = false;
}

void UIChat::Focus() {
    InputField* input = messageInput.Get();
    UiSystem* ui = UiSystem::Find(world());
    if (!input || !ui) return;
    // The input is closed while not in use, so it is opened before it is selected.
    input->interactable = true;
    ui->events().SetSelected(&input->gameObject());
}

void UIChat::OnEndEdit() {
    InputField* input = messageInput.Get();
    PlayerChat* chat = LocalChat(world());
    // Editing can also end without an activation key, for example by a loss of focus; the text is
    // then neither sent nor replaced.
    if (input && chat && ActivationPressed()) {
        // What OnSubmit returns becomes the input's next text.
        input->SetText(chat->OnSubmit(input->text()));
        MoveTextEnd();
        // The same press must not open the input again this frame.
        eatActivation = true;
    }
    if (UiSystem* ui = UiSystem::Find(world())) ui->events().DeselectCarefully();
    // Closed, the input is out of the interface's Tab order: Tab is the game's key then.
    if (input && !input->isFocused()) input->interactable = false;
}

// Lists the lines in child order, so the front is the oldest. Destruction is deferred to the end
// of the frame, so a line just removed is still a child and has to be skipped, or it would be
// counted and stacked.
std::vector<UIChatEntry*> UIChat::entries() const {
    std::vector<UIChatEntry*> shown;
    if (UiRect* lines = content.Get())
        for (Transform* child : lines->transform().children())
            if (!child->gameObject().isBeingDestroyed())
                if (auto* entry = child->gameObject().GetComponent<UIChatEntry>())
                    shown.push_back(entry);
    return shown;
}

// Needs a live content, which AddMessage checks first. A template that is named but not found is
// logged, and the message still appears in the plain line built below.
GameObject& UIChat::CreateLine(const ChatMessage& message) {
    Transform& parent = content.Get()->transform();
    const Content* assets = world().content();
    const ObjectTemplate* design = assets && !message.textTemplate.empty()
                                       ? assets->templates().Find(message.textTemplate)
                                       : nullptr;
    if (!message.textTemplate.empty() && !design)
        log::Warning("chat line template " + message.textTemplate + " not found");
    if (design) return Instantiate(world(), design->root(), &assets->templates(), &parent);
    GameObject& line = world().CreateObject("ChatLine", &parent);
    UiRect& rect = line.AddComponent<UiRect>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 0};
    rect.pivot = {0, 0};
    rect.sizeDelta = {-8, lineHeight};
    auto& text = line.AddComponent<Text>();
    text.richText = true;
    text.raycastTarget = true;
    text.verticalAlignment = TextVerticalAlign::Top;
    return line;
}

void UIChat::AddMessage(const ChatMessage& message) {
    if (!content) return;
    const auto shown = entries();
    // With a keepHistory of 3 and three lines shown, the oldest goes before the new one comes, so
    // three remain.
    if (!shown.empty() && static_cast<int>(shown.size()) >= keepHistory)
        world().Destroy(shown.front()->gameObject());
    GameObject& line = CreateLine(message);
    Text* text = line.GetComponent<Text>();
    // A template may lack the text or the entry component; both are added, since stacking and
    // clicks depend on them.
    if (!text) text = &line.AddComponent<Text>();
    text->text = message.Construct();
    auto* entry = line.GetComponent<UIChatEntry>();
    if (!entry) entry = &line.AddComponent<UIChatEntry>();
    entry->text = text;
    // The entry keeps the message because StackLines measures its plain text and a click needs its
    // reply prefix.
    entry->message = message;
    StackLines();
    AutoScroll();
}

void UIChat::StackLines() {
    UiRect* lines = content.Get();
    if (!lines) return;
    // The layout is brought up to date first, so that the width read next is the present one; the
    // minimum of 1 avoids a division by zero.
    if (UiSystem* ui = UiSystem::Find(world())) ui->Layout();
    const float width = std::max(1.0f, lines->rect().width());
    float y = 0;
    for (UIChatEntry* entry : entries()) {
        UiRect* rect = entry->GetComponent<UiRect>();
        const Text* text = entry->text.Get();
        if (!rect || !text) continue;
        const float rowHeight = std::max(rect->sizeDelta.y, text->fontSize * 1.25f);
        const float textWidth = static_cast<float>(CodePointCount(entry->message.PlainText())) *
                                text->fontSize * kGlyphWidth;
        // An estimate, not a measurement: 100 characters at font size 14 take 100 * 14 * 0.55 =
        // 770 units, which in a width of 552 is 1.39 and so 2 rows. An empty text still takes one.
        const float rows = text->wrap ? std::max(1.0f, std::ceil(textWidth / width)) : 1.0f;
        rect->sizeDelta.y = rowHeight * rows;
        rect->anchoredPosition.y = y;
        y += rect->sizeDelta.y;
    }
    // The content becomes as high as all its lines together, which gives the scroll area its
    // range.
    lines->sizeDelta.y = y;
}

void UIChat::AutoScroll() {
    UiSystem* ui = UiSystem::Find(world());
    ScrollRect* scroll = scrollRect.Get();
    if (!ui || !scroll) return;
    // StackLines has just changed the content's height, so the layout runs again before scrolling.
    // The distance is far beyond any real content and relies on the scroll area stopping at its
    // end.
    ui->Layout();
    scroll->ScrollBy({0, 1e9f});
}

// Sets the same text again and relies on SetText to put the caret at the end.
void UIChat::MoveTextEnd() {
    if (InputField* input = messageInput.Get()) input->SetText(input->text());
}

// Starts an answer to the clicked line. A line with a blank reply prefix cannot be answered;
// otherwise the prefix replaces whatever was typed before.
void UIChat::OnEntryClicked(UIChatEntry& entry) {
    InputField* input = messageInput.Get();
    if (!input || IsNullOrWhiteSpace(entry.message.replyPrefix)) return;
    input->SetText(entry.message.replyPrefix);
    Focus();
    // Focusing may select the whole text; a moment later the caret goes after the prefix, so
    // the answer can be typed at once.
    Invoke("MoveTextEnd", 0.1f, [this] { MoveTextEnd(); });
}

}  // namespace survival
