#pragma once
// Drawing on the front end's pictures: blended rectangles, text in the
// built-in 5x7 font and wrapped text. A Canvas owns nothing; it is built on
// the stack around a pixel buffer whenever something is drawn. Pixels and
// colours hold red in the low byte; a colour's top byte is its opacity and
// every pixel drawn gets the top byte 0xFF.
#include <cstdint>
#include <string_view>

namespace port {

struct Canvas {
    uint32_t* pixels;
    int32_t width;
    int32_t height;

    void FillRect(float x, float y, float w, float h, uint32_t colour);
    void Text(float x, float y, float scale, const char* text, unsigned count, uint32_t colour);
    // Returns the number of lines drawn; width <= 0 never breaks.
    int32_t WrappedText(float x, float y, float scale, float width, uint32_t colour, const char* text);
};

// The lines WrappedText would draw, without drawing.
int32_t CountWrappedLines(std::string_view text, float scale, float width);

// Characters on one wrapped line at that scale and width (at least 1).
size_t WrapColumns(std::string_view text, float scale, float width);

// One step of the line breaker: the length of the line starting at `at`, and
// in `next` where the following line starts. Counting and drawing both use it
// so that the layout always matches what is drawn.
size_t NextWrappedLine(std::string_view text, size_t at, size_t columns, size_t& next);

// Blends the colour into count pixels: (colour * a + pixel * (255 - a)) / 255
// per channel, truncated, top byte 0xFF. The vector form and the plain form
// give the same pixels; BlendSpan picks the fastest the processor has.
void BlendSpan(uint32_t* pixels, size_t count, uint32_t colour);
void BlendSpanScalar(uint32_t* pixels, size_t count, uint32_t colour);

// The glyph of character c: five column bytes, bit r = row r from the top.
// Characters outside 32..126 give the glyph of '?'.
const uint8_t* Glyph(unsigned char c);

}  // namespace port
