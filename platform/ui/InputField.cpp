// SPDX-License-Identifier: MIT
#include "platform/ui/InputField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/engine/CloneMap.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Utf8.h"

namespace engine {

namespace {
bool IsAsciiAlnum(char32_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// The platform keyboard (an on-screen one on phones) is only asked for while editing.
void SetPlatformTextInput(bool on) {
    // SDL text input belongs to the video subsystem, so a run without video skips the calls.
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}
}  // namespace

// Decides on one code point, where position is the index it would take in the text, counted in
// characters and not bytes.
bool InputField::IsAllowed(char32_t c, int position) const {
    // Refused for every content type. This covers line breaks and tabs, so the text stays on one
    // line, which PlaceCaret relies on when it measures.
    if (IsControl(c)) return false;
    switch (contentType) {
        case ContentType::Standard:
            return true;
        case ContentType::Alphanumeric:
            return IsAsciiAlnum(c);
        case ContentType::IntegerNumber:
            return (c >= '0' && c <= '9') || (c == '-' && position == 0);
        case ContentType::Name:
            // Code points from 0xA0 up are let through as a whole, so accented letters and other
            // scripts work in names. Below that only the listed ASCII characters pass.
            return IsAsciiAlnum(c) || c >= 0xA0 || c == ' ' || c == '-' || c == '_' || c == '.';
    }
    return false;
}

// Keeps the allowed characters, at most room of them, as if inserted from index at. Refused ones
// use up neither position nor room: for an integer at index 0, "a-5" becomes "-5", since the minus
// is still first once the letter is dropped.
std::string InputField::Filter(const std::string& utf8, int at, int room) const {
    std::u32string out;
    for (char32_t c : Utf8::Decode(utf8)) {
        if (room <= 0) break;
        if (!IsAllowed(c, at)) continue;
        out.push_back(c);
        ++at;
        --room;
    }
    return Utf8::Encode(out);
}

void InputField::SetTextWithoutNotify(const std::string& text) {
    // A limit of zero or less means no limit.
    int room = characterLimit > 0 ? characterLimit : INT32_MAX;
    text_ = Filter(text, 0, room);
    int length = static_cast<int>(Utf8::Decode(text_).size());
    caret_ = std::clamp(caret_, 0, length);
    // While editing, replaced text puts the caret at its end. Otherwise the old index is only
    // clamped to the new length.
    if (focused_) caret_ = length;
    RefreshLabel();
}

void InputField::SetText(const std::string& text) {
    std::string before = text_;
    SetTextWithoutNotify(text);
    // Compared after filtering, so a text that filters down to the current one raises no event.
    if (text_ != before) Changed();
}

// Callers update text_ and caret_ first, so listeners see the finished edit. Resetting the clock
// makes the caret visible straight after a change.
void InputField::Changed() {
    blinkClock_ = 0;
    RefreshLabel();
    onValueChanged.Invoke(text_);
}

void InputField::InsertText(const std::string& utf8) {
    if (utf8.empty()) return;
    std::u32string chars = Utf8::Decode(text_);
    int length = static_cast<int>(chars.size());
    caret_ = std::clamp(caret_, 0, length);
    // With a limit of 10 and 8 characters present, room is 2 and "abc" inserts "ab". At or over
    // the limit nothing is added and no event is raised.
    int room = characterLimit > 0 ? characterLimit - length : INT32_MAX;
    std::u32string add = Utf8::Decode(Filter(utf8, caret_, room));
    if (add.empty()) return;
    chars.insert(static_cast<size_t>(caret_), add);
    caret_ += static_cast<int>(add.size());
    text_ = Utf8::Encode(chars);
    Changed();
}

void InputField::Backspace() {
    // Edits work on decoded code points, so a character of several bytes is removed whole.
    std::u32string chars = Utf8::Decode(text_);
    caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
    if (caret_ == 0) return;
    chars.erase(static_cast<size_t>(caret_ - 1), 1);
    --caret_;
    text_ = Utf8::Encode(chars);
    Changed();
}

void InputField::Delete() {
    std::u32string chars = Utf8::Decode(text_);
    caret_ = std::clamp(caret_, 0, static_cast<int>(chars.size()));
    // At the end of the text there is nothing after the caret to remove. Elsewhere the caret keeps
    // its index, as the following characters move up to it.
    if (caret_ >= static_cast<int>(chars.size())) return;
    chars.erase(static_cast<size_t>(caret_), 1);
    text_ = Utf8::Encode(chars);
    Changed();
}

void InputField::MoveCaret(int characters) {
    int length = static_cast<int>(Utf8::Decode(text_).size());
    caret_ = std::clamp(caret_ + characters, 0, length);
    blinkClock_ = 0;
}
void InputField::MoveCaretToStart() {
    MoveCaret(-caret_);
}
void InputField::MoveCaretToEnd() {
    MoveCaret(static_cast<int>(Utf8::Decode(text_).size()));
}

void InputField::ActivateInputField() {
    if (focused_ || !IsInteractable()) return;
    // Set before the object is selected below: selecting can call OnSelect, which comes back here
    // and must find the edit already begun.
    focused_ = true;
    // Kept so that Cancel can put it back.
    originalText_ = text_;
    caret_ = static_cast<int>(Utf8::Decode(text_).size());
    blinkClock_ = 0;
    SetPlatformTextInput(true);
    // Keyboard focus lives in the event system, so a press elsewhere ends the edit.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != &sceneObject())
        es->SetSelectedGameObject(&sceneObject());
    RefreshLabel();
}

// The one way out of an edit: keep false restores the text from when it began. Calls while not
// editing do nothing, so onEndEdit fires once per edit.
void InputField::EndEdit(bool keep) {
    if (!focused_) return;
    // Cleared first, because clearing the selection below can call OnDeselect and so EndEdit
    // again, which then returns at once.
    focused_ = false;
    SetPlatformTextInput(false);
    // Restoring goes through SetText, so onValueChanged fires before onEndEdit if the text had
    // changed.
    if (!keep) SetText(originalText_);
    // Cleared only while this field is still the selected object, so a selection that has moved
    // elsewhere is kept.
    if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &sceneObject())
        es->SetSelectedGameObject(nullptr);
    RefreshLabel();
    PlaceCaret();
    onEndEdit.Invoke(text_);
}

void InputField::DeactivateInputField() {
    EndEdit(true);
}
void InputField::Submit() {
    EndEdit(true);
}
void InputField::Cancel() {
    EndEdit(false);
}

void InputField::OnPointerClick(PointerEventData&) {
    ActivateInputField();
}
void InputField::OnSelect() {
    ActivateInputField();
}
void InputField::OnDeselect() {
    EndEdit(true);
}

void InputField::Awake() {
    Selectable::Awake();
    // A label that is already assigned is kept; the search only fills a gap.
    if (!textComponent) textComponent = sceneObject().GetComponentInChildren<Text>(true);
    RefreshLabel();
}

void InputField::OnDisable() {
    EndEdit(true);
    Selectable::OnDisable();
}

void InputField::Update() {
    Selectable::Update();
    if (!focused_) return;
    // A field made non-interactable during an edit ends it and keeps what was typed.
    if (!IsInteractable()) {
        EndEdit(true);
        return;
    }
    // Unscaled time keeps the caret blinking while the game is paused or slowed.
    blinkClock_ += Time::unscaledDeltaTime;
    // Typed characters go in before the editing keys are handled, so a Backspace in the same frame
    // removes the newest one.
    InsertText(Input::inputString());
    if (Input::GetKeyDown(Key::Backspace)) Backspace();
    if (Input::GetKeyDown(Key::Delete)) Delete();
    if (Input::GetKeyDown(Key::LeftArrow)) MoveCaret(-1);
    if (Input::GetKeyDown(Key::RightArrow)) MoveCaret(1);
    if (Input::GetKeyDown(Key::Home)) MoveCaretToStart();
    if (Input::GetKeyDown(Key::End)) MoveCaretToEnd();
    // Return is tested first, so it wins if both keys go down in one frame.
    if (Input::GetKeyDown(Key::Return))
        Submit();
    else if (Input::GetKeyDown(Key::Escape))
        Cancel();
}

void InputField::LateUpdate() {
    RefreshLabel();
    PlaceCaret();
}

void InputField::RefreshLabel() {
    if (Text* t = textComponent.get()) t->text = text_;
    // The placeholder shows only while the text is empty, and SetActive is called only when that
    // state changes.
    if (Text* p = placeholder.get())
        if (p->sceneObject().activeSelf() != text_.empty()) p->sceneObject().SetActive(text_.empty());
}

void InputField::PlaceCaret() {
    Text* label = textComponent.get();
    // Visible for the first half of each period: at rate 2, 0.2 s gives 0.4 and shows it, 0.3 s
    // gives 0.6 and hides it. A rate of zero or less keeps it steady.
    bool blinkOn = caretBlinkRate <= 0 || std::fmod(blinkClock_ * caretBlinkRate, 1.0f) < 0.5f;
    bool show = focused_ && label && blinkOn;
    // The mark is created the first time it has to show, so fields never edited carry no extra
    // object. It ignores the pointer, so presses reach what lies beneath it.
    if (!caretImage_ && show) {
        auto* rt = RectTransform::Create("Caret", &label->transform());
        auto* img = rt->sceneObject().AddComponent<Image>();
        img->raycastTarget = false;
        caretImage_ = img;
    }
    Image* mark = caretImage_.get();
    if (!mark) return;
    if (mark->sceneObject().activeSelf() != show) mark->sceneObject().SetActive(show);
    if (!show) return;
    mark->color = caretColor;

    FontLibrary& fonts = FontLibrary::Get();
    bool bold = label->fontStyle == Text::FontStyle::Bold;
    // Uses the size the label has settled on, or its set size while that is not yet positive.
    int size = label->resolvedFontSize() > 0 ? label->resolvedFontSize() : label->fontSize;
    std::u32string chars = Utf8::Decode(text_);
    int caret = std::clamp(caret_, 0, static_cast<int>(chars.size()));
    float prefix = static_cast<float>(fonts.LineWidth(Utf8::Encode(chars.substr(0, caret)), size, bold));
    float full = static_cast<float>(fonts.LineWidth(text_, size, bold));
    float height = std::max(static_cast<float>(fonts.LineHeight(size, bold)), static_cast<float>(size));

    Rect r = label->rectTransform().rect();
    float x = r.x + prefix;
    float v = 1;
    switch (label->alignment) {
        case TextAnchor::UpperCenter:
        case TextAnchor::MiddleCenter:
        case TextAnchor::LowerCenter:
            // In a width of 200, a text 80 wide starts at 60, so a caret after 30 pixels of it
            // stands at 90.
            x = r.x + (r.width - full) / 2 + prefix;
            break;
        case TextAnchor::UpperRight:
        case TextAnchor::MiddleRight:
        case TextAnchor::LowerRight:
            x = r.xMax() - full + prefix;
            break;
        default:
            break;
    }
    switch (label->alignment) {
        case TextAnchor::MiddleLeft:
        case TextAnchor::MiddleCenter:
        case TextAnchor::MiddleRight:
            v = 0.5f;
            break;
        case TextAnchor::LowerLeft:
        case TextAnchor::LowerCenter:
        case TextAnchor::LowerRight:
            v = 0;
            break;
        default:
            break;
    }
    float yCentre = r.y + (r.height - height) * v + height / 2;
    Vec2 centre = r.center();
    // Offsets are taken from the rectangle's centre to match the 0.5 anchor.
    mark->rectTransform().SetFixed({0.5f, 0.5f}, {x - centre.x, yCentre - centre.y}, {caretWidth, height});
}

// Lets a cloned field point at its own label, placeholder and caret mark instead of those of the
// source.
void InputField::RemapReferences(const CloneMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(textComponent);
    map.Remap(placeholder);
    map.Remap(caretImage_);
}

}  // namespace engine
