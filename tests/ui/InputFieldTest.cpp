// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestScene.h"
#include "platform/input/InputSystem.h"
#include "platform/input/ScriptedInput.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

using namespace engine;

namespace {

// Drives a text field the way a player would: taps focus it, scripted keystrokes edit it, and
// Return, Escape or a press elsewhere ends the edit. The fixture feeds a scripted source into the
// engine's input system, so typing takes effect only as frames tick. Listeners on the field
// collect each changed text and each finished one, which the cases compare with the field's own
// state.
class InputFieldTest : public uitest::UiTestScene {
protected:
    InputFieldTest() {
        engine.Service<InputSystem>().AddSource(script);
        auto* box = MakeImage("CodeInput", &canvas->transform(), {0.5f, 0.5f}, {0, 0}, {600, 120});
        auto* label = RectTransform::Create("Text", &box->transform());
        label->SetStretch();
        labelText = label->sceneObject().AddComponent<Text>();
        // Presses then meet the box's image, which carries the field, and not the label stretched
        // over it.
        labelText->raycastTarget = false;
        field = box->sceneObject().AddComponent<InputField>();
        field->onValueChanged.AddListener([this](const std::string& t) { changes.push_back(t); });
        field->onEndEdit.AddListener([this](const std::string& t) { ends.push_back(t); });
    }

    // Keyboard input in one frame (keys are let go in the next).
    void Type(const std::string& text, std::vector<Key> keys = {}) {
        // Text and keys are queued for the same script frame, so the first tick delivers them
        // together.
        if (!text.empty()) script->Text(script->frame(), text);
        for (Key k : keys) script->KeyPress(script->frame(), k);
        engine.Tick(1.0f / 60);
        // Without this second tick, a key repeated by the next call, such as Backspace twice,
        // would still be held and not count as a new press.
        engine.Tick(1.0f / 60);
    }

    // Initialised before the constructor body runs, which already hands it to the input system.
    std::shared_ptr<ScriptedInput> script = std::make_shared<ScriptedInput>();
    Text* labelText = nullptr;
    InputField* field = nullptr;
    std::vector<std::string> changes, ends;
};

TEST_F(InputFieldTest, TheFilterAndTheLimitShapeWhatIsTyped) {
    struct Case {
        const char* what;
        InputField::ContentType type;
        int limit;
        // Each string is typed in a separate call, so the limit must hold across frames: "ab",
        // then "cd" out of "-c d", and "efg" finds the field full.
        std::vector<std::string> typed;
        std::string expected;
    };
    // A limit of 0 means no limit. In the malformed case \xc3 opens a two-byte character, but z
    // cannot continue it, so only the stray bytes go and z stays.
    const Case cases[] = {
        {"friend code: letters and digits, four at most",
         InputField::ContentType::Alphanumeric,
         4,
         {"ab", "-c d", "efg"},
         "abcd"},
        {"standard keeps punctuation, drops control characters",
         InputField::ContentType::Standard,
         0,
         {"Hi, you!", "\t\x01"},
         "Hi, you!"},
        {"limit counts characters, not bytes",
         InputField::ContentType::Standard,
         3,
         {"\xc3\xa9t\xc3\xa9s"},
         "\xc3\xa9t\xc3\xa9"},
        {"malformed UTF-8 is dropped", InputField::ContentType::Standard, 0, {"a\xff\xc3z"}, "az"},
        {"integer: a minus only in front", InputField::ContentType::IntegerNumber, 0, {"-1-2x3"}, "-123"},
        {"name: letters, digits, space and - _ .",
         InputField::ContentType::Name,
         12,
         {"Chef Bob_1!?"},
         "Chef Bob_1"},
    };
    for (const Case& c : cases) {
        field->SetTextWithoutNotify("");
        field->contentType = c.type;
        field->characterLimit = c.limit;
        Tap({270, 480});
        ASSERT_TRUE(field->isFocused()) << c.what;
        for (auto& t : c.typed) Type(t);
        EXPECT_EQ(field->text(), c.expected) << c.what;
        EXPECT_EQ(labelText->text, c.expected) << c.what;
        // Ends the edit, so the next case resets an unfocused field and its tap starts a new edit.
        Type("", {Key::Return});
    }
}

TEST_F(InputFieldTest, EditingAtTheCaretAndEndingTheEdit) {
    field->SetText("Player");
    EXPECT_EQ(changes, (std::vector<std::string>{"Player"}));
    EXPECT_FALSE(field->isFocused());
    Type("x");
    EXPECT_EQ(field->text(), "Player") << "typing without focus changes nothing";

    Tap({270, 480});
    // Focusing puts the caret at the end, so two Backspaces take "er" off "Player".
    Type("", {Key::Backspace});
    Type("", {Key::Backspace});
    EXPECT_EQ(field->text(), "Play");
    Type("", {Key::Home});
    Type("", {Key::RightArrow});
    Type("R");
    // Home and one step right put the caret at 1; "R" makes "PRlay" with the caret at 2, and
    // Delete removes the "l" after it.
    Type("", {Key::Delete});
    EXPECT_EQ(field->text(), "PRay");
    EXPECT_EQ(field->caretPosition(), 2);
    Type("", {Key::Return});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"PRay"}));

    // Escape puts back the text the edit began with.
    Tap({270, 480});
    Type("zzz");
    Type("", {Key::Escape});
    EXPECT_EQ(field->text(), "PRay");
    EXPECT_EQ(ends.back(), "PRay");

    // Pressing elsewhere ends the edit and keeps the text.
    Tap({270, 480});
    Type("!");
    Tap({20, 20});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "PRay!");
}

TEST_F(InputFieldTest, ANonInteractableFieldDoesNotStartEditing) {
    field->interactable = false;
    Tap({270, 480});
    EXPECT_FALSE(field->isFocused());
    field->interactable = true;
    Tap({270, 480});
    EXPECT_TRUE(field->isFocused());
    // Locked while editing: the edit ends.
    field->interactable = false;
    // The text arrives in the first frame after the lock, and none of it may get in.
    Type("abc");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(field->text(), "");
}

TEST_F(InputFieldTest, SetTextAppliesTheFilterToo) {
    field->contentType = InputField::ContentType::Alphanumeric;
    field->characterLimit = 4;
    // The filter runs before the limit: "abcdef" is cut to "abcd", while cutting first would leave
    // "ab-c" and then "abc".
    field->SetText("ab-cdef");
    EXPECT_EQ(field->text(), "abcd");
}

}  // namespace
