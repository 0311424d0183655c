// The canvas: blending exactly as the rule says (the vector form against the
// plain one for every input), clipping, the font and the line breaker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/menu/canvas.h"

namespace {

using port::Canvas;

// One channel blended by the rule, written from the text.
uint32_t Mix(uint32_t c, uint32_t p, uint32_t a) { return (c * a + p * (255 - a)) / 255; }

TEST(Canvas, VectorBlendEqualsPlainBlendForEveryInput) {
    // Every pixel channel value against every colour channel value at every opacity;
    // the three channels and the top byte carry different values so lanes cannot mix.
    std::vector<uint32_t> fast(256 + 5), plain(256 + 5);
    for (uint32_t a = 0; a < 256; ++a) {
        for (uint32_t c = 0; c < 256; ++c) {
            const uint32_t colour = a << 24 | ((c * 7) & 0xFF) << 16 | ((255 - c) << 8) | c;
            for (uint32_t p = 0; p < fast.size(); ++p) {
                const uint32_t q = p & 0xFF;
                fast[p] = plain[p] = (q * 3 & 0xFF) << 24 | ((q * 5 + 1) & 0xFF) << 16 | (255 - q) << 8 | q;
            }
            port::BlendSpan(fast.data(), fast.size(), colour);
            port::BlendSpanScalar(plain.data(), plain.size(), colour);
            ASSERT_EQ(fast, plain) << "opacity " << a << " colour " << c;
            for (uint32_t p = 0; p < 256; ++p) ASSERT_EQ(plain[p] & 0xFF, Mix(c, p, a)) << a << " " << c << " " << p;
        }
    }
    // Spans that do not fill a whole vector step: the rest is blended too.
    for (size_t n : {0u, 1u, 7u, 9u, 17u}) {
        std::vector<uint32_t> f(n, 0x12345678), s(n, 0x12345678);
        port::BlendSpan(f.data(), n, 0x80ABCDEF);
        port::BlendSpanScalar(s.data(), n, 0x80ABCDEF);
        EXPECT_EQ(f, s) << n;
    }
}

struct Picture {
    std::vector<uint32_t> pixels;
    Canvas canvas;
    Picture(int32_t w, int32_t h, uint32_t fill = 0x00102030)
        : pixels(size_t(w) * size_t(h), fill), canvas{pixels.data(), w, h} {}
    uint32_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * size_t(canvas.width) + size_t(x)]; }
    int32_t Changed(uint32_t fill = 0x00102030) const {
        int32_t n = 0;
        for (uint32_t p : pixels) n += p != fill;
        return n;
    }
};

TEST(Canvas, FillRectOpacityClippingAndTruncation) {
    Picture pic(8, 4);
    pic.canvas.FillRect(1, 1, 2, 2, 0xFFAABBCC);
    EXPECT_EQ(pic.At(1, 1), 0xFFAABBCCu);
    EXPECT_EQ(pic.At(0, 0), 0x00102030u);
    pic.canvas.FillRect(0, 0, 1, 1, 0x00FFFFFF);  // opacity 0: only the top byte
    EXPECT_EQ(pic.At(0, 0), 0xFF102030u);

    Picture part(8, 4);
    part.canvas.FillRect(-5, -5, 7, 6, 0xFF000000);  // clipped to columns 0-1, line 0
    EXPECT_EQ(part.Changed(), 2);
    Picture none(8, 4);
    none.canvas.FillRect(4, 1, -3, 2, 0xFF000000);
    none.canvas.FillRect(1e30f, 0, 1e30f, 1e30f, 0xFF000000);
    none.canvas.FillRect(-1e30f, -1e30f, -1e30f, 5, 0xFF000000);
    none.canvas.FillRect(0.f / 0.f, 0, 3, 3, 0xFF000000);
    EXPECT_EQ(none.Changed(), 0);
    Picture huge(8, 4);
    huge.canvas.FillRect(-1e30f, -1e30f, 2e30f, 2e30f, 0xFF000000);
    EXPECT_EQ(huge.Changed(), 32);
    Picture thin(8, 4);
    thin.canvas.FillRect(0.9f, 0, 1.0f, 1, 0xFF000000);  // trunc 0.9 .. trunc 1.9: column 0
    EXPECT_EQ(thin.At(0, 0), 0xFF000000u);
    EXPECT_EQ(thin.Changed(), 1);
}

TEST(Canvas, TextGlyphsPenAndDescenders) {
    Picture a(40, 20, 0), b(40, 20, 0);
    const char accented[] = "\xE9";
    a.canvas.Text(0, 0, 1, accented, 1, 0xFFFFFFFF);
    b.canvas.Text(0, 0, 1, "?", 1, 0xFFFFFFFF);
    EXPECT_EQ(a.pixels, b.pixels);
    EXPECT_GT(a.Changed(0), 0);

    Picture empty(40, 20, 0);
    empty.canvas.Text(0, 0, 1, "ABC", 0, 0xFFFFFFFF);
    EXPECT_EQ(empty.Changed(0), 0);

    // At scale 2 the second character starts 12 pixels right of the first.
    Picture one(40, 20, 0), two(40, 20, 0);
    one.canvas.Text(12, 0, 2, "I", 1, 0xFFFFFFFF);
    two.canvas.Text(0, 0, 2, " I", 2, 0xFFFFFFFF);
    EXPECT_EQ(one.pixels, two.pixels);

    Picture g(8, 10, 0);
    g.canvas.Text(0, 0, 1, "g", 1, 0xFFFFFFFF);
    int32_t row7 = 0;
    for (int32_t x = 0; x < 8; ++x) row7 += g.At(x, 7) != 0;
    EXPECT_GT(row7, 0);
    Picture capital(8, 10, 0);
    capital.canvas.Text(0, 0, 1, "E", 1, 0xFFFFFFFF);
    for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(capital.At(x, 7), 0u);
    EXPECT_EQ(capital.At(0, 0), 0xFFFFFFFFu);  // E's first column is full
    EXPECT_EQ(capital.At(5, 0), 0u);           // the blank sixth column
}

TEST(Canvas, WrappingCountsMatchTheLinesDrawn) {
    struct Case {
        const char* text;
        float scale, width;
        int32_t lines;
    };
    const Case cases[] = {
        {"abc def ghijk", 1, 42, 2},  // seven a line: "abc def" / "ghijk"
        {"abcdefghij", 1, 24, 3},     // four a line, cut hard
        {"", 1, 42, 0},
        {"a long text that never breaks", 1, 0, 1},
        {"a long text that never breaks", 1, -5, 1},
        {"one two", 2, 12, 6},        // one character a line at scale 2: 12 / 12
        {"x y", 0, 30, 2},            // a scale of 0 divides nothing: one character a line
        {"word   spaced", 1, 30, 3},  // "word ", "space", "d": blanks after a break are skipped
    };
    for (const Case& c : cases) {
        EXPECT_EQ(port::CountWrappedLines(c.text, c.scale, c.width), c.lines) << c.text;
        Picture pic(200, 200, 0);
        EXPECT_EQ(
            pic.canvas.WrappedText(0, 0, c.scale > 0 ? c.scale : 1, c.scale > 0 ? c.width : 0, 0xFFFFFFFF, c.text),
            c.scale > 0 ? c.lines : (c.text[0] ? 1 : 0))
            << c.text;
    }
    // The lines drawn are the ones counted: "abc def" then "ghijk" one line lower.
    Picture wrapped(60, 30, 0), direct(60, 30, 0);
    wrapped.canvas.WrappedText(0, 0, 1, 42, 0xFFFFFFFF, "abc def ghijk");
    direct.canvas.Text(0, 0, 1, "abc def", 7, 0xFFFFFFFF);
    direct.canvas.Text(0, 10, 1, "ghijk", 5, 0xFFFFFFFF);
    EXPECT_EQ(wrapped.pixels, direct.pixels);
}

}  // namespace
