/*
 * Drives the text field, drop-down, slider, toggle and scroll view with simulated pointer, key and
 * text events, then checks their values and listeners. A widget is added to a fixture element,
 * whose position and size decide which clicks reach it. Typed text goes to the focused field, so
 * the field tests first give focus by a click or by Tab.
 */
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "tests/engine/ui/ui_fixture.h"

namespace survival {
namespace {

using test::UiFixture;

// Adds a field at the top left and a second element at y = 100 to 130, which gives clicks
// somewhere to land outside the field. Texts reported by onEndEdit collect in `ended`, in order.
struct FieldFixture : UiFixture {
    FieldFixture() {
        GameObject& e = Element("Field", {0, 0}, {200, 30});
        field = &e.AddComponent<InputField>();
        field->onEndEdit.AddListener([this](const std::string& text) { ended.push_back(text); });
        Element("Elsewhere", {0, 100}, {200, 30});
    }
    // The world goes after this fixture's members, and its teardown still ends the edit.
    ~FieldFixture() { field->onEndEdit.RemoveAllListeners(); }
    InputField* field;
    std::vector<std::string> ended;
};

TEST(InputField, FocusesOnClickAndEndsEditWhenFocusLeaves) {
    FieldFixture f;
    f.events().Text("ignored");
    EXPECT_EQ(f.field->text(), "");
    f.Click({50, 15});
    EXPECT_TRUE(f.field->isFocused());
    EXPECT_TRUE(f.events().AnyInputActive());
    f.events().Text("hello");
    // The caret goes from 5 to 4, Backspace takes the second l and leaves "helo" with the caret at
    // 3, and the L lands there: "helLo", caret 4.
    f.events().Key(KeyCode::LeftArrow);
    f.events().Key(KeyCode::Backspace);
    f.events().Text("L");
    EXPECT_EQ(f.field->text(), "helLo");
    EXPECT_EQ(f.field->caretPosition(), 4);
    // Typing alone reports nothing; onEndEdit waits for the focus to leave.
    EXPECT_TRUE(f.ended.empty());

    f.Click({50, 115});
    EXPECT_FALSE(f.field->isFocused());
    EXPECT_FALSE(f.events().AnyInputActive());
    EXPECT_EQ(f.ended, std::vector<std::string>{"helLo"});

    f.Click({50, 15});
    f.events().Key(KeyCode::Return);
    EXPECT_FALSE(f.field->isFocused());
    // Return ends the edit just as a click elsewhere does, and it reports again although the text
    // has not changed.
    EXPECT_EQ(f.ended.size(), 2u);
}

TEST(InputField, KeepsToItsCharacterLimitAndMasksPasswords) {
    FieldFixture f;
    f.field->characterLimit = 5;
    f.field->contentType = InputContent::Password;
    f.Click({50, 15});
    f.events().Text("abc");
    f.events().Text("déf\ng");  // two more characters fit; the line break never does
    // The limit counts characters, not bytes: é takes two bytes in UTF-8 but uses one of the five
    // places and shows as one star.
    EXPECT_EQ(f.field->text(), "abcdé");
    EXPECT_EQ(f.field->displayText(), "*****");
    f.events().Text("x");
    EXPECT_EQ(f.field->text(), "abcdé");
    // Removes the whole é, not just its last byte.
    f.events().Key(KeyCode::Backspace);
    EXPECT_EQ(f.field->text(), "abcd");
    // Text set from code is cut to the limit as well.
    f.field->SetText("longer than five");
    EXPECT_EQ(f.field->text(), "longe");
}

TEST(InputField, IgnoresTypingWhileNotInteractable) {
    FieldFixture f;
    f.field->interactable = false;
    f.Click({50, 15});
    f.events().Text("x");
    EXPECT_EQ(f.field->text(), "");
    EXPECT_FALSE(f.events().AnyInputActive());
}

TEST(InputField, EditsSelectionsAndPastesLikeATextBox) {
    FieldFixture f;
    f.events().SetClipboardSource([] { return std::string("pass\nword"); });
    // The first flag is Shift, the second Control.
    const KeyModifiers shift{true, false}, control{false, true};
    f.Click({50, 15});
    f.events().Text("hello world");
    f.events().Key(KeyCode::Home, shift);  // selects back to the start
    // Start and end come in text order even though the caret moved backwards from 11 to 0.
    EXPECT_EQ(f.field->selectionStart(), 0);
    EXPECT_EQ(f.field->selectionEnd(), 11);
    f.events().Text("bye");  // typing replaces the selection
    EXPECT_EQ(f.field->text(), "bye");
    f.events().Key(KeyCode::LeftArrow, shift);
    f.events().Key(KeyCode::LeftArrow, shift);
    // The caret was at 3 in "bye", so two steps left with Shift selected "ye".
    f.events().Key(KeyCode::Backspace);  // removes the two selected, not one more
    EXPECT_EQ(f.field->text(), "b");
    f.events().Key(KeyCode::V, control);  // the clipboard's line break is dropped
    EXPECT_EQ(f.field->text(), "bpassword");
    f.events().Key(KeyCode::Home);
    // Delete takes the character after the caret, here the leading b.
    f.events().Key(KeyCode::Delete);
    EXPECT_EQ(f.field->text(), "password");
    f.events().Key(KeyCode::A, control);
    f.events().Key(KeyCode::Delete);
    EXPECT_EQ(f.field->text(), "");
    f.events().Key(KeyCode::V);  // without Control a V key types nothing by itself
    EXPECT_EQ(f.field->text(), "");

    // A paste keeps to the limit; a masked field hides what was pasted.
    f.field->characterLimit = 6;
    f.field->contentType = InputContent::Password;
    f.events().Key(KeyCode::V, control);
    // "password" has eight characters, and the empty field has room for six.
    EXPECT_EQ(f.field->text(), "passwo");
    EXPECT_EQ(f.field->displayText(), "******");
    EXPECT_EQ(f.field->displayText(2), "**");
}

TEST(InputField, TabMovesBetweenFieldsAndReturnSubmits) {
    FieldFixture f;
    auto& second = f.Element("Second", {0, 40}, {200, 30}).AddComponent<InputField>();
    auto& locked = f.Element("Locked", {0, 200}, {200, 30}).AddComponent<InputField>();
    locked.interactable = false;
    std::vector<std::string> submitted;
    second.onSubmit.AddListener([&](const std::string& text) { submitted.push_back(text); });
    // Old content makes the selection on Tab visible: without it, typing would join the new text
    // to "old" instead of replacing it.
    second.SetText("old");

    f.events().Key(KeyCode::Tab);  // nothing focused: the first field
    EXPECT_TRUE(f.field->isFocused());
    f.events().Text("account");
    f.events().Key(KeyCode::Tab);  // the next one, its text selected
    EXPECT_TRUE(second.isFocused());
    f.events().Text("secret");
    EXPECT_EQ(second.text(), "secret");
    f.events().Key(KeyCode::Tab);  // past the locked field, round to the first
    EXPECT_TRUE(f.field->isFocused());
    // Shift turns the direction round; the locked field is skipped this way too, so focus lands on
    // the second.
    f.events().Key(KeyCode::Tab, {true, false});
    EXPECT_TRUE(second.isFocused());
    f.events().Key(KeyCode::Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"secret"});
    EXPECT_FALSE(f.events().AnyInputActive());
    // Coming back by Tab selected this text, but with nothing typed it stays as it was.
    EXPECT_EQ(f.field->text(), "account");
}

TEST(Dropdown, OpensAListOnTopAndSelectsTheClickedOption) {
    UiFixture f;
    GameObject& e = f.Element("Server", {100, 100}, {200, 30});
    auto& dropdown = e.AddComponent<Dropdown>();
    dropdown.options = {"Local", "Europe", "Asia"};
    // No option has the index -1, so the value shows whether the listener ran.
    int changed = -1;
    dropdown.onValueChanged.AddListener([&](int v) { changed = v; });
    f.Element("Later", {100, 140}, {200, 100});  // drawn after the drop-down

    f.Click({150, 115});
    // The entries exist only while the list is open, so the rest depends on this.
    ASSERT_TRUE(dropdown.expanded());
    // The second entry lies over the later element, and the list is on top.
    f.Click({150, 130 + 24 + 12});
    // The box ends at y = 130 and entries are 24 high, so the click at 166 is the middle of the
    // second entry, index 1. The later element covers y = 140 to 240 and would take the click if
    // the list were not above it.
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(dropdown.captionText(), "Europe");
    EXPECT_FALSE(dropdown.expanded());

    f.Click({150, 115});
    f.Click({600, 500});  // anywhere else closes it
    EXPECT_FALSE(dropdown.expanded());
    EXPECT_EQ(dropdown.value(), 1);
}

TEST(Slider, FollowsThePointerWithinItsRange) {
    UiFixture f;
    auto& slider = f.Element("Volume", {0, 0}, {200, 20}).AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 10;
    f.Click({150, 10});
    // The value follows the pointer's share of the width: 150 / 200 * 10 = 7.5.
    EXPECT_FLOAT_EQ(slider.value(), 7.5f);
    slider.wholeNumbers = true;
    // The drag ends 300 beyond the right edge, and the value stays at the maximum.
    f.Drag({150, 10}, {500, 10});
    EXPECT_FLOAT_EQ(slider.value(), 10);
    f.Click({41, 10});
    // 41 / 200 * 10 = 2.05, which whole numbers turn into 2.
    EXPECT_FLOAT_EQ(slider.value(), 2);
}

TEST(Toggle, FlipsOnClick) {
    UiFixture f;
    auto& toggle = f.Element("Sound", {0, 0}, {20, 20}).AddComponent<Toggle>();
    std::vector<bool> seen;
    toggle.onValueChanged.AddListener([&](bool on) { seen.push_back(on); });
    f.Click({10, 10});
    f.Click({10, 10});
    // The first click reports true, so a new toggle starts off.
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST(ScrollView, ScrollsWithinItsContentAndClipsWhatIsOutOfView) {
    UiFixture f;
    GameObject& view = f.Element("View", {0, 0}, {200, 100});
    auto& scroll = view.AddComponent<ScrollRect>();
    GameObject& content = f.Element("Content", {0, 0}, {200, 300}, &view);
    GameObject& last = f.Element("Last", {0, 260}, {200, 40}, &content);
    // Places the nested rects before anything is looked up by position.
    f.ui.Layout();
    EXPECT_NE(f.events().Raycast({50, 50}), &last);
    // The last row spans y = 260 to 300, so the point is inside its rect, but the view ends at 100
    // and clips it. The canvas has no image, so nothing else is hit.
    EXPECT_EQ(f.events().Raycast({50, 270}), nullptr) << "hidden below the view";

    f.events().PointerMove({50, 50});
    f.events().Scroll({0, -50});  // far past the end
    // The content is 300 high in a view of 100, so it can move up by 200 at most.
    EXPECT_FLOAT_EQ(content.GetComponent<UiRect>()->rect().min.y, -200);
    // The row has moved from 260 to 60 and now fills the view's lower part.
    EXPECT_EQ(f.events().Raycast({50, 80}), &last);

    // A negative amount here leads back to the start, while a negative wheel movement led to the
    // end.
    scroll.ScrollBy({0, -1000});
    EXPECT_FLOAT_EQ(content.GetComponent<UiRect>()->rect().min.y, 0);
}

}  // namespace
}  // namespace survival
