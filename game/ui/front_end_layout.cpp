/*
 * Builds the login, character, popup, confirmation and main-menu screens as objects in the world
 * and wires them to the session manager. Small helpers make one element each, and BuildFrontEnd
 * combines them, storing pointers to the controls in the screen components that use them. Those
 * components sit on a root object, while their panels start inactive beneath it or beneath a
 * higher overlay canvas. Build order matters: the popup comes before the login that refers to it,
 * and the confirmation and creation screens come before the character list. The main panel comes
 * last, as the item and station windows are built against it.
 */
#include "game/ui/front_end_layout.h"

#include "engine/core/world.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "engine/ui/tooltip_trigger.h"
#include "engine/ui/ui_rect.h"
#include "game/session/login_authenticator.h"
#include "game/session/session_manager.h"
#include "game/ui/item_windows_layout.h"
#include "game/ui/station_windows_layout.h"
#include "game/ui/ui_character_creation.h"
#include "game/ui/ui_character_selection.h"
#include "game/ui/ui_character_selection_slot.h"
#include "game/ui/ui_confirmation.h"
#include "game/ui/ui_login.h"
#include "game/ui/ui_main_panel.h"
#include "game/ui/ui_popup.h"
#include "game/ui/ui_window.h"

namespace survival {

namespace {

using namespace front_end;

const Vec4 kPanelColour{0.11f, 0.12f, 0.15f, 0.94f};
const Vec4 kButtonColour{0.27f, 0.42f, 0.68f, 1};
const Vec4 kLightText{0.93f, 0.94f, 0.96f, 1};

// The rectangle is relative to the parent, so a control keeps its place inside a panel when the
// panel moves. Place wants a corner and a size, hence the conversion from the min and max form.
GameObject& Element(World& world, const std::string& name, GameObject& parent,
                    const ScreenRect& rect) {
    GameObject& e = world.CreateObject(name, &parent.transform());
    e.AddComponent<UiRect>().Place(rect.min, rect.size());
    return e;
}

/// A panel centred on the screen, inactive until its screen shows it.
GameObject& Panel(World& world, const std::string& name, GameObject& parent, Vec2 size,
                  const std::string& title) {
    // Made without Element, since that would place it by its corner. Setting the size alone leaves
    // the position at the defaults, which centre it.
    GameObject& panel = world.CreateObject(name, &parent.transform());
    auto& rect = panel.AddComponent<UiRect>();
    rect.sizeDelta = size;
    panel.AddComponent<Image>().color = kPanelColour;
    // The 40 taken off the width leaves a 20 pixel margin on both sides: a 440 wide login panel
    // gets a 400 wide title.
    GameObject& heading = Element(world, "Title", panel, At(20, 12, size.x - 40, 36));
    auto& text = heading.AddComponent<Text>();
    text.text = title;
    text.fontSize = 24;
    text.bold = true;
    text.color = kLightText;
    // Dragging the title moves the panel.
    heading.GetComponent<Text>()->raycastTarget = true;
    heading.AddComponent<UIWindow>().onClose = CloseOption::DoNothing;
    // Callers add their controls after this, so those are created under an inactive panel.
    panel.SetActive(false);
    return panel;
}

// Returns the text component so that callers can keep a pointer to it or restyle it, as
// CharacterSlot does to make the name bold.
Text& Label(World& world, const std::string& name, GameObject& parent, const ScreenRect& rect,
            const std::string& text, float size = 18) {
    auto& label = Element(world, name, parent, rect).AddComponent<Text>();
    label.text = text;
    label.fontSize = size;
    label.color = kLightText;
    return label;
}

// The background image sits on the same object as the Button, and the caption on a child.
// CharacterSlot depends on this when it fetches the Image through the button to recolour Delete.
Button& MakeButton(World& world, const std::string& name, GameObject& parent,
                   const ScreenRect& rect, const std::string& caption) {
    GameObject& e = Element(world, name, parent, rect);
    e.AddComponent<Image>().color = kButtonColour;
    auto& button = e.AddComponent<Button>();
    GameObject& labelObject = world.CreateObject("Label", &e.transform());
    // The caption fills the button less an inset of 2, so centring the text centres it on the
    // button whatever the button's size.
    labelObject.AddComponent<UiRect>().Stretch(2);
    auto& label = labelObject.AddComponent<Text>();
    label.text = caption;
    label.fontSize = 18;
    label.color = kLightText;
    label.alignment = TextAlign::Center;
    return button;
}

/// An element that catches the pointer; the field or drop-down on it draws itself.
GameObject& Control(World& world, const std::string& name, GameObject& parent,
                    const ScreenRect& rect) {
    GameObject& e = Element(world, name, parent, rect);
    e.AddComponent<Image>().color = {0, 0, 0, 0};
    return e;
}

InputField& Field(World& world, const std::string& name, GameObject& parent, const ScreenRect& rect,
                  const std::string& placeholder) {
    auto& field = Control(world, name, parent, rect).AddComponent<InputField>();
    field.placeholder = placeholder;
    field.fontSize = 18;
    // A general limit for the fields; the character name field replaces it with the session
    // manager's own limit.
    field.characterLimit = 32;
    return field;
}

Dropdown& MakeDropdown(World& world, const std::string& name, GameObject& parent,
                       const ScreenRect& rect) {
    auto& dropdown = Control(world, name, parent, rect).AddComponent<Dropdown>();
    dropdown.fontSize = 18;
    // Uses the constant from the header, so code that aims at entry i of an open list computes the
    // same row height.
    dropdown.itemHeight = kDropdownItemHeight;
    return dropdown;
}

/// A panel with a message and room for buttons below it (popup and confirmation).
GameObject& MessagePanel(World& world, const std::string& name, GameObject& parent,
                         Text*& message) {
    // Like Panel but without a title bar, so the message can start near the top and the panel has
    // no drag handle.
    GameObject& panel = world.CreateObject(name, &parent.transform());
    panel.AddComponent<UiRect>().sizeDelta = kPopupPanel;
    panel.AddComponent<Image>().color = {0.2f, 0.12f, 0.12f, 1};
    // Handed back through the reference parameter because the return value is the panel. The text
    // runs from y 20 to 150, which leaves 10 pixels above the buttons at y 160.
    message = &Label(world, "Message", panel, At(20, 20, kPopupPanel.x - 40, 130), "", 18);
    message->verticalAlignment = TextVerticalAlign::Top;
    panel.SetActive(false);
    return panel;
}

// Makes one row of the character list and leaves its references in the slot component, where the
// list can fill in the texts and hook up the buttons. The row is placed at the content's origin,
// so whoever asks for it must move it to its position. Rows are 64 high and spaced 70 apart, which
// leaves a gap of 6; four of them take up the content's 280 pixels.
GameObject& CharacterSlot(World& world, Transform& parent) {
    GameObject& entry = world.CreateObject("Slot", &parent);
    entry.AddComponent<UiRect>().Place({0, 0}, {kCharacterContent.width(), 64});
    entry.AddComponent<Image>().color = {0.2f, 0.22f, 0.27f, 1};
    auto& slot = entry.AddComponent<UICharacterSelectionSlot>();
    auto& icon = Element(world, "Image", entry, At(8, 8, 48, 48)).AddComponent<Image>();
    icon.color = {0.55f, 0.6f, 0.7f, 1};
    slot.image = &icon;
    // The texts start at 66, clear of the icon that ends at 56, and end at 286, just before the
    // Select button at 290. Widening one of these means moving the others.
    slot.nameText = &Label(world, "Name", entry, At(66, 6, 220, 28), "", 20);
    slot.nameText->bold = true;
    slot.classText = &Label(world, "Class", entry, At(66, 34, 220, 24), "", 16);
    slot.selectButton = &MakeButton(world, "Select", entry, kSlotSelectButton, "Select");
    slot.deleteButton = &MakeButton(world, "Delete", entry, kSlotDeleteButton, "Delete");
    slot.deleteButton->GetComponent<Image>()->color = {0.62f, 0.24f, 0.22f, 1};
    return entry;
}

}  // namespace

bool BuildFrontEnd(World& world, const FrontEndOptions& options) {
    auto* manager = world.FindObjectOfType<SessionManager>();
    auto* auth = world.FindObjectOfType<LoginAuthenticator>();
    // Checked before the first object is created, so a false result leaves no half-built interface
    // behind.
    if (!manager || !auth) return false;

    // The screens' logic lives on the always-active root; the panels come and go below it.
    GameObject& root = world.CreateObject("FrontEnd");
    // Lower than the overlay's 20, which is what keeps popups and confirmations above these
    // screens.
    root.AddComponent<Canvas>().sortOrder = 10;
    root.AddComponent<UiRect>().Stretch();

    // Popups are on a canvas of their own above every screen.
    GameObject& overlay = world.CreateObject("FrontEndOverlay");
    overlay.AddComponent<Canvas>().sortOrder = 20;
    overlay.AddComponent<UiRect>().Stretch();

    // Set by MessagePanel, so it may be read only after that call.
    Text* popupMessage = nullptr;
    GameObject& popupPanel = MessagePanel(world, "Popup", overlay, popupMessage);
    auto& popup = root.AddComponent<UIPopup>();
    popup.panel = &popupPanel;
    popup.messageText = popupMessage;
    Button& close = MakeButton(world, "Close", popupPanel, kPopupCloseButton, "OK");
    auto& closer = close.gameObject().AddComponent<UIWindow>();
    // This UIWindow sits on the button, so it has to be told that the panel is the window to
    // close.
    closer.window = &popupPanel;
    // The captured reference names the component itself, not a local variable, so it stays usable
    // after this function returns. The component shares the button's object, and the listener is
    // bound to the button's lifetime.
    close.onClick.AddListener(close.lifetime(), [&closer] { closer.OnClose(); });
    // The listener holds a Ref and looks it up at each call, so a message arriving when the popup
    // no longer exists is dropped instead of reaching a dead component.
    Ref<UIPopup> popupRef = &popup;
    manager->onPopup.AddListener(popup.lifetime(), [popupRef](const std::string& text) {
        if (UIPopup* p = popupRef.Get()) p->Show(text);
    });

    Text* question = nullptr;
    GameObject& confirmPanel = MessagePanel(world, "Confirmation", overlay, question);
    auto& confirmation = root.AddComponent<UIConfirmation>();
    confirmation.panel = &confirmPanel;
    confirmation.messageText = question;
    // No listener is attached here: the button is handed to UIConfirmation, since what Yes does
    // depends on the question asked. No merely closes the panel and is wired below.
    confirmation.confirmButton = &MakeButton(world, "Yes", confirmPanel, kConfirmYesButton, "Yes");
    Button& no = MakeButton(world, "No", confirmPanel, kConfirmNoButton, "No");
    auto& noCloser = no.gameObject().AddComponent<UIWindow>();
    noCloser.window = &confirmPanel;
    no.onClick.AddListener(no.lifetime(), [&noCloser] { noCloser.OnClose(); });

    // Login.
    GameObject& loginPanel = Panel(world, "LoginPanel", root, kLoginPanel, "Login");
    // The login component receives the popup, the manager and the authenticator as well as its
    // controls, and no button listeners are added here.
    auto& login = root.AddComponent<UILogin>();
    login.uiPopup = &popup;
    login.manager = manager;
    login.auth = auth;
    login.panel = &loginPanel;
    login.returnHosts = options.returnHosts;
    login.serverDropdown = &MakeDropdown(world, "Server", loginPanel, kServerDropdown);
    login.accountInput = &Field(world, "Account", loginPanel, kAccountInput, "Account");
    auto& password = Field(world, "Password", loginPanel, kPasswordInput, "Password");
    // Set after Field, which builds an ordinary text field for all its callers.
    password.contentType = InputContent::Password;
    login.passwordInput = &password;
    login.loginButton = &MakeButton(world, "Login", loginPanel, kLoginButton, "Login");
    login.registerButton = &MakeButton(world, "Register", loginPanel, kRegisterButton, "Register");
    login.hostButton = &MakeButton(world, "Host", loginPanel, kHostButton, "Host & Play");
    login.dedicatedButton =
        &MakeButton(world, "Dedicated", loginPanel, kDedicatedButton, "Dedicated Server");
    login.cancelButton = &MakeButton(world, "Cancel", loginPanel, kCancelButton, "Cancel");
    login.statusText = &Label(world, "Status", loginPanel, kStatusText, "");
    login.quitButton = &MakeButton(world, "Quit", loginPanel, kLoginQuitButton, "Quit");

    // Character creation (before the list, which asks it whether it shows).
    GameObject& creationPanel =
        Panel(world, "CreationPanel", root, kCreationPanel, "New character");
    auto& creation = root.AddComponent<UICharacterCreation>();
    creation.manager = manager;
    creation.panel = &creationPanel;
    creation.nameInput = &Field(world, "Name", creationPanel, kNameInput, "Name");
    // Replaces the 32 set by Field. The value is read once, here, so a later change of the
    // manager's limit does not reach this field.
    creation.nameInput->characterLimit = manager->characterNameMaxLength;
    creation.createButton =
        &MakeButton(world, "Create", creationPanel, kCreationCreateButton, "Create");
    creation.cancelButton =
        &MakeButton(world, "Cancel", creationPanel, kCreationCancelButton, "Cancel");
    // Last, so its open list lies over the buttons below it.
    creation.classDropdown = &MakeDropdown(world, "Class", creationPanel, kClassDropdown);

    // Character list.
    GameObject& listPanel = Panel(world, "CharacterPanel", root, kCharacterPanel, "Characters");
    auto& selection = root.AddComponent<UICharacterSelection>();
    // The creation and confirmation components must already exist at this point, which fixes the
    // order of the blocks above.
    selection.uiCharacterCreation = &creation;
    selection.uiConfirmation = &confirmation;
    selection.manager = manager;
    selection.panel = &listPanel;
    selection.content = &Element(world, "Content", listPanel, kCharacterContent);
    selection.slotSpacing = kCharacterSlotSpacing;
    // Each call makes a fresh row under the parent it is given. The world is captured by
    // reference, so the function must not be kept beyond the world's life.
    selection.slotTemplate = [&world](Transform& parent) -> GameObject& {
        return CharacterSlot(world, parent);
    };
    selection.createButton = &MakeButton(world, "Create", listPanel, kCreateButton, "Create");
    selection.quitButton = &MakeButton(world, "Quit", listPanel, kCharacterQuitButton, "Quit");

    // The in-world main panel.
    GameObject& mainPanel = Panel(world, "MainPanel", root, kMainPanel, "Menu");
    // The component is on the root rather than on its panel, so it stays active while the panel is
    // hidden.
    auto& main = root.AddComponent<UIMainPanel>();
    main.panel = &mainPanel;
    Button& quit = MakeButton(world, "Quit", mainPanel, kMainQuitButton, "Quit");
    main.quitButton = &quit;
    // Goes on the button's own object, and only its size and font are set here. The main panel
    // component gets a pointer to it and so can supply the text.
    auto& tooltip = quit.gameObject().AddComponent<TooltipTrigger>();
    tooltip.size = {160, 36};
    tooltip.fontSize = 18;
    main.quitTooltip = &tooltip;
    // The bag, equipment and station windows open and close with the main panel.
    item_windows::Build(world, &mainPanel);
    // Takes the main panel's address, so it has to run after that panel has been created.
    station_windows::Build(world, &mainPanel);
    return true;
}

}  // namespace survival
