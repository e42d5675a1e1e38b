// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

// A label in DejaVu Sans. `text` is UTF-8; "\n" breaks lines. The rendered picture is cached
// per (text, size, style, wrap width), so an unchanged label costs nothing per frame.
class Text : public Behaviour<Text, Graphic> {
public:
    enum class FontStyle { Normal, Bold };

    std::string text;
    int fontSize = 40;  // canvas units (reference pixels)
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wraps words at the rectangle's width; without it lines run on past the edge.
    bool wrap = true;
    float lineSpacing = 1;
    // Shrinks the font (down to bestFitMinSize) until the text fits the rectangle.
    bool bestFit = false;
    int bestFitMinSize = 10;

    // Size the text wants without wrapping, and its height wrapped at the rectangle's width.
    float preferredWidth() const;
    float preferredHeight() const;

    // The picture of the last built mesh.
    const Texture* mainTexture() const override { return texture_.get(); }

    // Font size in canvas units after best fit, as last drawn.
    int resolvedFontSize() const { return resolvedFontSize_; }

protected:
    void OnPopulateMesh(UiMesh& mesh, Color color) const override;

private:
    struct FitKey {
        std::string text;
        int fontSize = 0, minSize = 0;
        bool bold = false, wrap = false;
        float lineSpacing = 0, width = -1, height = -1;
        bool operator==(const FitKey&) const = default;
    };
    mutable std::shared_ptr<Texture> texture_;
    mutable int resolvedFontSize_ = 0;
    mutable FitKey fitKey_;
    mutable int fitSize_ = 0;
};

}  // namespace engine
