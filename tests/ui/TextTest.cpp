// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "UiTestScene.h"
#include "platform/render/Texture.h"
#include "platform/ui/FontLibrary.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextCache.h"
#include "platform/ui/UiMesh.h"

using namespace engine;

namespace {

// Columns of a texture holding any glyph coverage.
std::pair<int, int> InkColumns(const Texture& t) {
    // Starting from opposite ends makes the first inked column shrink the range and set both
    // values. A picture without ink returns (width, -1), with first greater than last.
    int first = t.width(), last = -1;
    for (int y = 0; y < t.height(); ++y)
        for (int x = 0; x < t.width(); ++x)
            if (t.GetPixel(x, y).a > 0.2f) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

class TextTest : public uitest::UiTestScene {
protected:
    void SetUp() override {
        // A skip raised in SetUp also skips the test body, so the tests can use the font without
        // checking for it again.
        if (!FontLibrary::Get().available()) GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    // The label's box is centred on the canvas and its size is in canvas units, twice the pixels
    // on the default screen.
    Text* MakeText(const std::string& s, Vec2 size) {
        auto* rt = RectTransform::Create("Label", &canvas->transform());
        rt->SetFixed({0.5f, 0.5f}, {0, 0}, size);
        auto* t = rt->sceneObject().AddComponent<Text>();
        t->text = s;
        return t;
    }
};

TEST_F(TextTest, WrappingBreaksAtSpacesWithinTheWidth) {
    FontLibrary& f = FontLibrary::Get();
    auto lines = f.WrapLines("You get what you pay for I suppose...", 40, false, 300);
    ASSERT_GT(lines.size(), 1u);
    for (auto& l : lines) {
        EXPECT_LE(f.LineWidth(l, 40, false), 300) << l;
        // The space at which a line breaks must not be carried over to the start of the next line.
        EXPECT_NE(l.front(), ' ');
    }
    // Explicit breaks stay, even without wrapping; a word wider than the line is split.
    EXPECT_EQ(f.WrapLines("a\nb", 40, false, 0).size(), 2u);
    auto split = f.WrapLines("WWWWWWWWWWWW", 40, false, 100);
    EXPECT_GT(split.size(), 1u);
    // Splitting once is not enough: the pieces have to fit too, the last one included.
    for (auto& l : split) EXPECT_LE(f.LineWidth(l, 40, false), 100);
}

TEST_F(TextTest, TheLabelIsRasterisedAtScreenSizeAndAlignedInItsRectangle) {
    Text* t = MakeText("$12", {600, 200});
    t->fontSize = 80;
    t->alignment = TextAnchor::MiddleRight;
    UiMesh mesh;
    // The texture is read only after this call, which renders the label and fills the mesh.
    t->BuildScreenMesh(mesh);
    ASSERT_NE(t->mainTexture(), nullptr);
    // The canvas is drawn at half size on this 540-wide screen: 80 units become 40 pixels.
    EXPECT_NEAR(t->mainTexture()->height(), FontLibrary::Get().LineHeight(40, false), 1);
    // Right-aligned: the quad's right edge is the rectangle's (screen x 270 + 150).
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // The box is 600 units or 300 pixels wide about x 270, so it ends at 420. The half pixel
    // leaves room for snapping to the pixel grid.
    EXPECT_NEAR(mesh.vertices[2].position.x, 420, 0.5f);
    // The first two vertices span the quad's height, so their mean is its middle: half of 960.
    EXPECT_NEAR((mesh.vertices[0].position.y + mesh.vertices[1].position.y) / 2, 480, 0.5f) << "middle";

    // Lines of a block align inside the picture too.
    t->text = "WWWW\ni";
    t->alignment = TextAnchor::UpperRight;
    t->BuildScreenMesh(mesh);
    auto [first, last] = InkColumns(*t->mainTexture());
    // The last column is width - 1, so up to three empty columns are accepted at the right edge.
    EXPECT_GE(last, t->mainTexture()->width() - 4) << "the short line ends at the right edge";
}

TEST_F(TextTest, UnchangedLabelsShareOneRenderedPicture) {
    Text* a = MakeText("Hopeless Burger", {800, 200});
    Text* b = MakeText("Hopeless Burger", {800, 200});
    UiMesh mesh;
    a->BuildScreenMesh(mesh);
    b->BuildScreenMesh(mesh);
    // Compares the texture pointers, not the pixels: equal labels must share a single picture.
    EXPECT_EQ(a->mainTexture(), b->mainTexture());
    // Writing the field is enough; the next mesh build picks up the new text.
    b->text = "Tasty Burger";
    b->BuildScreenMesh(mesh);
    EXPECT_NE(a->mainTexture(), b->mainTexture());
}

TEST_F(TextTest, BestFitShrinksTheFontUntilTheTextFits) {
    Text* t = MakeText("A very long burger name that will not fit", {400, 120});
    // The size best fit starts from. The result may go down from here, but not below the minimum
    // set next.
    t->fontSize = 100;
    t->bestFit = true;
    t->bestFitMinSize = 10;
    UiMesh mesh;
    t->BuildScreenMesh(mesh);
    EXPECT_LT(t->resolvedFontSize(), 100);
    EXPECT_GE(t->resolvedFontSize(), 10);
    // Measures the wrapped text again at the chosen size, in canvas units like the box, to prove
    // that its height really fits in 120.
    EXPECT_LE(FontLibrary::Get().Measure(t->text, t->resolvedFontSize(), false, 400, 1).y, 120);
}

TEST_F(TextTest, HugeOrEmptyTextsDoNotBuildPictures) {
    Text* t = MakeText("", {100, 100});
    UiMesh mesh;
    t->BuildScreenMesh(mesh);
    EXPECT_TRUE(mesh.vertices.empty());
    t->text = "x";
    // The size has to be limited before rendering, or one letter would need a picture far beyond
    // the largest texture.
    t->fontSize = 1000000;
    t->BuildScreenMesh(mesh);
    ASSERT_NE(t->mainTexture(), nullptr);
    EXPECT_LE(t->mainTexture()->height(), Texture::MAX_SIZE);

    // A runaway string, unwrapped: cut to the largest picture, not allocated whole.
    t->fontSize = 40;
    // Without wrapping the million letters form one line, so this time it is the width that has to
    // be limited.
    t->wrap = false;
    t->text = std::string(1 << 20, 'W');
    t->BuildScreenMesh(mesh);
    ASSERT_NE(t->mainTexture(), nullptr);
    EXPECT_LE(t->mainTexture()->width(), Texture::MAX_SIZE);
}

}  // namespace
