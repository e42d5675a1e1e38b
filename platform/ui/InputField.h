// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "platform/engine/Ref.h"
#include "platform/ui/IPointerClickHandler.h"
#include "platform/ui/ISelectHandler.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

namespace engine {

class Image;
class Text;

// A one-line text editor. Pressing it starts an edit (keyboard text then goes to it); Return
// ends the edit and keeps the text, Escape ends it and restores the text it had when the edit
// began, pressing elsewhere ends it and keeps the text. Typed text passes the content filter and
// the character limit before it is inserted at the caret.
class InputField : public Behaviour<InputField, Selectable>,
                   public IPointerClickHandler,
                   public ISelectHandler {
public:
    enum class ContentType {
        Standard,      // anything printable
        Alphanumeric,  // ASCII letters and digits (friend codes)
        IntegerNumber,
        // Letters, digits, spaces and - _ . (nicknames)
        Name,
    };

    // Shows the text being edited, and the placeholder while it is empty.
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    ContentType contentType = ContentType::Standard;
    // Characters (not bytes); 0 means no limit.
    int characterLimit = 0;
    float caretBlinkRate = 0.85f;  // blinks per second
    float caretWidth = 4;          // canvas units
    Color caretColor{0.2f, 0.2f, 0.2f, 1};

    // The new text after every change, typed or set by code.
    UiEvent<const std::string&> onValueChanged;
    // The text when an edit ends.
    UiEvent<const std::string&> onEndEdit;

    const std::string& text() const { return text_; }
    // Sets the text (filtered and cut to the limit) and raises onValueChanged when it changed.
    void SetText(const std::string& text);
    void SetTextWithoutNotify(const std::string& text);

    bool isFocused() const { return focused_; }
    // Starts or ends an edit by code (ending keeps the text).
    void ActivateInputField();
    void DeactivateInputField();

    // Editing operations at the caret; the frame's keyboard input is fed through these.
    void InsertText(const std::string& utf8);
    void Backspace();
    void Delete();
    void MoveCaret(int characters);
    void MoveCaretToStart();
    void MoveCaretToEnd();
    void Submit();
    void Cancel();
    // Caret position in characters from the start.
    int caretPosition() const { return caret_; }

    // Whether a character (a Unicode code point) passes the content filter at that position.
    bool IsAllowed(char32_t c, int position) const;

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSelect() override;
    void OnDeselect() override;
    void Awake() override;
    void OnDisable() override;
    void Update() override;
    void LateUpdate() override;
    void RemapReferences(const CloneMap& map) override;

private:
    std::string Filter(const std::string& utf8, int at, int room) const;
    void Changed();
    void EndEdit(bool keep);
    void RefreshLabel();
    void PlaceCaret();

    std::string text_;
    std::string originalText_;
    int caret_ = 0;
    bool focused_ = false;
    float blinkClock_ = 0;
    Ref<Image> caretImage_;
};

}  // namespace engine
