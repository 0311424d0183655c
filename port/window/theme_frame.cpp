// The theme art is sized from the output and the picture rectangle, with the
// unit l = max(1, min(W / 960, H / 720)): designed for 960 x 720, growing with
// larger outputs and never shrinking below that.
#include "port/window/theme_frame.h"

#include <algorithm>
#include <cmath>

namespace port {

namespace {

void Colour(SDL_Renderer* r, uint8_t red, uint8_t green, uint8_t blue, uint8_t opacity = 255) {
    SDL_SetRenderDrawColor(r, red, green, blue, opacity);
}

// Sets the draw colour and leaves it set, then fills. The colour goes through the renderer's
// current blend mode, so the opacity is stored as it stands while DrawThemeFrame has blending off.
void Rounded(SDL_Renderer* r, float x, float y, float w, float h, float radius, uint8_t red, uint8_t green,
             uint8_t blue, uint8_t opacity = 255) {
    Colour(r, red, green, blue, opacity);
    FillRoundedRect(r, x, y, w, h, radius);
}

void Rect(SDL_Renderer* r, float x, float y, float w, float h, uint8_t red, uint8_t green, uint8_t blue,
          uint8_t opacity = 255) {
    Colour(r, red, green, blue, opacity);
    FillSolidRect(r, x, y, w, h);
}

// Paints back to front, later shapes covering earlier ones. Positions on the cabinet are fractions
// of W and H, while line widths, radii and button sizes are multiples of l, so the layout follows
// the output's shape and the details keep their proportions. R is the picture's rectangle in
// output pixels.
void DrawArcade(SDL_Renderer* r, float W, float H, const SDL_FRect& R, float l) {
    Rect(r, 0, 0, W, H, 8, 10, 18);
    const int32_t rows = int32_t(H);
    for (int32_t i = 0; i < rows; ++i) {
        // One-pixel rows make a vertical gradient. Since i stays below H, c runs from 12 to 24:
        // with H = 720, row 360 gives 12 + int(6.5) = 18, so the colour is 18, 20, 30.
        const int c = 12 + int(13.0f * float(i) / H);
        Rect(r, 0.015f * W, float(i), 0.97f * W, 1, uint8_t(c), uint8_t(c + 2), uint8_t(c + 12));
    }
    Rect(r, 0.025f * W, 0.02f * H, 3 * l, 0.94f * H, 18, 142, 174);
    Rect(r, 0.975f * W - 3 * l, 0.02f * H, 3 * l, 0.94f * H, 173, 39, 103);
    Rounded(r, 0.065f * W, 0.035f * H, 0.87f * W, 0.095f * H, 10 * l, 4, 5, 12);
    Rect(r, 0.085f * W, 0.122f * H, 0.83f * W, 2 * l, 46, 211, 220);
    // SDL's debug font is 8 pixels square, so the render scale is what enlarges it, to 16 * l. The
    // scale multiplies coordinates too, hence the division by 2 * l: for W = 960 and l = 1, x is
    // 52.8 and lands on pixel 105.6.
    SDL_SetRenderScale(r, 2 * l, 2 * l);
    Colour(r, 219, 242, 245);
    SDL_RenderDebugText(r, 0.11f * W / (2 * l), 0.061f * H / (2 * l), "A R C A D E");
    Colour(r, 238, 119, 170);
    SDL_RenderDebugText(r, 0.69f * W / (2 * l), 0.061f * H / (2 * l), "2 PLAYERS");
    // Back to 1 before the next shape, or all that follows would be enlarged and displaced as
    // well.
    SDL_SetRenderScale(r, 1, 1);
    // The surround is drawn as full panels reaching 14 and then 6 units beyond the picture on each
    // side. Their middles are cut out later by DrawThemeFrame, which leaves two rims.
    Rounded(r, R.x - 14 * l, R.y - 14 * l, R.w + 28 * l, R.h + 28 * l, 12 * l, 3, 4, 8);
    Rounded(r, R.x - 6 * l, R.y - 6 * l, R.w + 12 * l, R.h + 12 * l, 5 * l, 54, 61, 76);
    Rounded(r, 0.065f * W, 0.835f * H, 0.87f * W, 0.13f * H, 12 * l, 7, 9, 15);
    Rect(r, 0.09f * W, 0.847f * H, 0.82f * W, 2 * l, 58, 67, 86);
    for (int k = 0; k < 2; ++k) {
        const float cx = (k == 0 ? 0.15f : 0.55f) * W, p = 0.902f * H;
        Rounded(r, cx - 17 * l, p - 8 * l, 34 * l, 34 * l, 17 * l, 2, 3, 6);
        Rect(r, cx - 3 * l, p - 15 * l, 6 * l, 26 * l, 129, 140, 156);
        if (k == 0)
            Rounded(r, cx - 12 * l, p - 28 * l, 24 * l, 24 * l, 12 * l, 177, 32, 86);
        else
            Rounded(r, cx - 12 * l, p - 28 * l, 24 * l, 24 * l, 12 * l, 45, 129, 206);
        for (int j = 0; j < 6; ++j) {
            // Six buttons in two rows of three: j % 3 is the column and the whole-number j / 3 the
            // row. For j = 4 that is column 1, row 1, so bx = cx + 80 * l and by = p + 16 * l.
            const float bx = cx + 54 * l + float(j % 3) * 26 * l, by = p - 9 * l + float(j / 3) * 25 * l;
            Rounded(r, bx - 10 * l, by - 8 * l, 20 * l, 20 * l, 10 * l, 0, 0, 0);
            if (j < 3)
                Rounded(r, bx - 8 * l, by - 8 * l, 16 * l, 16 * l, 8 * l, 197, 54, 116);
            else
                Rounded(r, bx - 8 * l, by - 8 * l, 16 * l, 16 * l, 8 * l, 35, 151, 181);
            Rounded(r, bx - 5 * l, by - 6 * l, 6 * l, 6 * l, 3 * l, 240, 228, 239, 80);
        }
    }
}

// Nested rounded panels, each smaller than the one before, leave the visible edges of the casing.
// The two panels sized from R form the screen's surround, and the controls sit in the strip to its
// right, beginning at 0.845 of the width.
void DrawCrt(SDL_Renderer* r, float W, float H, const SDL_FRect& R, float l) {
    Rect(r, 0, 0, W, H, 13, 12, 11);
    Rounded(r, 0.012f * W, 0.02f * H, 0.976f * W, 0.96f * H, 26 * l, 72, 67, 60);
    Rounded(r, 0.022f * W, 0.028f * H, 0.956f * W, 0.93f * H, 23 * l, 123, 115, 101);
    Rounded(r, 0.03f * W, 0.04f * H, 0.94f * W, 0.9f * H, 21 * l, 87, 82, 73);
    Rounded(r, R.x - 16 * l, R.y - 16 * l, R.w + 32 * l, R.h + 32 * l, 22 * l, 30, 31, 29);
    Rounded(r, R.x - 8 * l, R.y - 8 * l, R.w + 16 * l, R.h + 16 * l, 16 * l, 8, 12, 12);
    Rounded(r, 0.845f * W, 0.09f * H, 0.1f * W, 0.81f * H, 9 * l, 48, 47, 43);
    for (int k = 0; k < 2; ++k) {
        const float kx = 0.885f * W, ky = (0.25f + 0.19f * float(k)) * H;
        Rounded(r, kx - 27 * l, ky - 27 * l, 54 * l, 54 * l, 27 * l, 12, 13, 12);
        Rounded(r, kx - 22 * l, ky - 24 * l, 44 * l, 44 * l, 22 * l, 103, 100, 90);
        Rect(r, kx - 2 * l, ky - 20 * l, 4 * l, 13 * l, 172, 166, 147);
    }
    // Fifteen slots, 6 units apart, from b = 0 to b = 84.
    for (int b = 0; b <= 84; b += 6) Rect(r, 0.86f * W, 0.57f * H + float(b) * l, 0.06f * W, 2 * l, 17, 19, 17);
    Rounded(r, 0.885f * W - 3 * l, 0.84f * H - 3 * l, 6 * l, 6 * l, 3 * l, 90, 235, 132);
    Colour(r, 198, 191, 171);
    // Drawn at render scale 1, so the letters stay 8 pixels high at any output size; taking off 8
    // sets their lower edge at 0.95 * H.
    SDL_RenderDebugText(r, 0.055f * W, 0.95f * H - 8, "STEREO  /  CRT");
}

// Blended over the picture's hole: scanlines, a vignette and a faint glare.
void DrawCrtScreen(SDL_Renderer* r, const SDL_FRect& R) {
    // Needs blending on and the hole already cleared: the strokes then build up opacity over
    // transparent pixels, and darken the picture when the texture is laid over it. An opacity of
    // 43 takes away about a sixth of the light.
    Colour(r, 0, 0, 0, 43);
    // The spacing follows the enlargement of 224 lines, in whole pixels: a height of 672 gives 3,
    // and 900 gives 4. The floor of 2 keeps a clear row between dark ones on small pictures.
    const int32_t tall = int32_t(R.h / 224);
    const int32_t step = tall > 2 ? tall : 2;
    for (int32_t y = int32_t(R.y) + 1; y < int32_t(R.y + R.h); y += step) FillSolidRect(r, R.x, float(y), R.w, 1);
    // One-pixel outlines, each a pixel further in, fade from opacity 27 at the rim to 5 at the
    // twelfth. The loop ends early once a tiny picture leaves no rectangle to outline.
    for (int i = 0; i < 12; ++i) {
        const SDL_FRect edge{R.x + float(i), R.y + float(i), R.w - 2.0f * float(i), R.h - 2.0f * float(i)};
        if (edge.w <= 0 || edge.h <= 0) break;
        Colour(r, 0, 0, 0, uint8_t(27 - 2 * i));
        SDL_RenderRect(r, &edge);
    }
    Rect(r, R.x, R.y, R.w, R.h * 0.1f, 191, 228, 225, 12);
}

// Depth comes from trapezoids that widen towards the bottom, shaded from one grey to another: the
// body spans 0.79 of the width at its top and 0.92 at its foot. The surround, the side pieces, the
// deck and its controls follow in that order, because each may cover what is already there.
void DrawCabinet(SDL_Renderer* r, float W, float H, const SDL_FRect& R, float l) {
    Rect(r, 0, 0, W, H, 12, 13, 15);
    FillGradientQuad(r, {0.105f * W, 0.025f * H}, {0.895f * W, 0.025f * H}, {0.96f * W, 0.975f * H},
                     {0.04f * W, 0.975f * H}, 0.16f, 0.065f);
    FillGradientQuad(r, {0.12f * W, 0.045f * H}, {0.88f * W, 0.045f * H}, {0.85f * W, 0.135f * H},
                     {0.15f * W, 0.135f * H}, 0.05f, 0.12f);
    Rect(r, 0.13f * W, 0.035f * H, 0.74f * W, 3 * l, 81, 83, 83);
    FillGradientQuad(r, {0.13f * W, 0.11f * H}, {0.87f * W, 0.11f * H}, {0.89f * W, 0.79f * H}, {0.11f * W, 0.79f * H},
                     0.19f, 0.105f);
    Rounded(r, R.x - 28 * l, R.y - 26 * l, R.w + 56 * l, R.h + 52 * l, 9 * l, 23, 25, 25);
    Rounded(r, R.x - 21 * l, R.y - 19 * l, R.w + 42 * l, R.h + 38 * l, 7 * l, 56, 59, 58);
    Rounded(r, R.x - 15 * l, R.y - 14 * l, R.w + 30 * l, R.h + 28 * l, 10 * l, 7, 10, 10);
    FillGradientQuad(r, {0.105f * W, 0.73f * H}, {0.145f * W, 0.77f * H}, {0.08f * W, 0.96f * H},
                     {0.025f * W, 0.96f * H}, 0.12f, 0.065f);
    FillGradientQuad(r, {0.855f * W, 0.77f * H}, {0.895f * W, 0.73f * H}, {0.975f * W, 0.96f * H},
                     {0.92f * W, 0.96f * H}, 0.12f, 0.065f);
    FillGradientQuad(r, {0.13f * W, 0.79f * H}, {0.87f * W, 0.79f * H}, {0.95f * W, 0.945f * H},
                     {0.05f * W, 0.945f * H}, 0.2f, 0.115f);
    Rect(r, 0.05f * W, 0.945f * H, 0.9f * W, 0.04f * H, 12, 13, 14);
    Rect(r, 0.05f * W, 0.941f * H, 0.9f * W, 3 * l, 53, 56, 56);
    for (int k = 0; k < 2; ++k) {
        const float cx = (k == 0 ? 0.235f : 0.64f) * W, p = 0.895f * H;
        DrawJoystick(r, cx, p, l);
        for (int j = 0; j < 6; ++j) {
            const float bx = cx + 55 * l + float(j % 3) * 26 * l, by = p - 13 * l + float(j / 3) * 25 * l;
            // A button is three stacked shapes: a dark base, a cap set one unit higher so the base
            // shows below it, and a lighter strip near the top of the cap.
            Rounded(r, bx - 11 * l, by - 6 * l, 22 * l, 15 * l, 6 * l, 3, 4, 5);
            if (j < 3) {
                Rounded(r, bx - 10 * l, by - 7 * l, 20 * l, 12 * l, 6 * l, 145, 20, 24);
                Rounded(r, bx - 7 * l, by - 6 * l, 14 * l, 5 * l, 3 * l, 203, 48, 51);
            } else {
                Rounded(r, bx - 10 * l, by - 7 * l, 20 * l, 12 * l, 6 * l, 18, 35, 132);
                Rounded(r, bx - 7 * l, by - 6 * l, 14 * l, 5 * l, 3 * l, 40, 65, 184);
            }
        }
    }
    for (int k = 0; k < 2; ++k) {
        const float sx = (0.475f + 0.05f * float(k)) * W;
        Rounded(r, sx - 10 * l, 0.815f * H, 20 * l, 10 * l, 5 * l, 10, 11, 11);
        Rounded(r, sx - 9 * l, 0.815f * H - 2 * l, 18 * l, 7 * l, 4 * l, 137, 141, 138);
    }
}

// Exact comparison is enough for the cache: an unchanged layout computes the same floats again,
// and the smallest difference means that the hole has moved.
bool SameRect(const SDL_FRect& a, const SDL_FRect& b) { return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h; }

}  // namespace

// The position in kNames becomes the enum value, so the list has to keep Theme's order. The match
// is exact, including case, and theme is left untouched when nothing matches.
bool ThemeFromName(std::string_view name, Theme& theme) {
    static constexpr std::string_view kNames[] = {"clean", "arcade", "crt", "cabinet"};
    for (int32_t i = 0; i < 4; ++i)
        if (name == kNames[i]) {
            theme = Theme(i);
            return true;
        }
    return false;
}

Theme NextTheme(Theme theme) { return Theme((int32_t(theme) + 1) % 4); }

void FillSolidRect(SDL_Renderer* renderer, float x, float y, float w, float h) {
    const SDL_FRect rect{x, y, w, h};
    SDL_RenderFillRect(renderer, &rect);
}

// Two overlapping bars form a cross, and single rows fill the corners. The parts overlap, so a
// translucent colour drawn with blending on would land twice in places. The radius is held between
// 0 and half the shorter side, which turns a square with a large radius into a disc.
void FillRoundedRect(SDL_Renderer* renderer, float x, float y, float w, float h, float radius) {
    const float r = std::max(0.0f, std::min({radius, w * 0.5f, h * 0.5f}));
    FillSolidRect(renderer, x + r, y, w - 2 * r, h);
    FillSolidRect(renderer, x, y + r, w, h - 2 * r);
    const int32_t rows = int32_t(r);
    for (int32_t i = 0; i < rows; ++i) {
        // e is the height of the row's middle above the corner circle's centre, and d is half the
        // chord there. For r = 10, row 0 has e = 9.5 and d = 3.12, so it starts 6.88 in from x;
        // row 9 has e = 0.5 and starts almost at x. The same row is mirrored at the bottom.
        const float e = r - float(i) - 0.5f;
        const float d = std::sqrt(std::max(0.0f, r * r - e * e));
        FillSolidRect(renderer, x + r - d, y + float(i), w - 2 * r + 2 * d, 1);
        FillSolidRect(renderer, x + r - d, y + h - 1 - float(i), w - 2 * r + 2 * d, 1);
    }
}

// Corners go round the shape: top left, top right, bottom right, bottom left. Two triangles share
// the diagonal from p0 to p2. The greys run from 0 to 1 and come from the vertices, so the current
// draw colour plays no part.
void FillGradientQuad(SDL_Renderer* renderer, SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, float topGrey,
                      float bottomGrey) {
    const SDL_FColor top{topGrey, topGrey, topGrey, 1}, bottom{bottomGrey, bottomGrey, bottomGrey, 1};
    const SDL_Vertex v[4] = {{p0, top, {0, 0}}, {p1, top, {0, 0}}, {p2, bottom, {0, 0}}, {p3, bottom, {0, 0}}};
    const int indices[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(renderer, nullptr, v, 4, indices, 6);
}

// Drawn from the base up: three discs centred near p + 11 * l, the shaft, then the grip, which
// covers the shaft's top 15 units. The whole reaches from p - 68 * l to p + 37 * l, so p lies on
// the panel and not at the middle of the drawing.
void DrawJoystick(SDL_Renderer* r, float cx, float p, float l) {
    Rounded(r, cx - 25 * l, p + 12 * l - 25 * l, 50 * l, 50 * l, 25 * l, 5, 6, 7);
    Rounded(r, cx - 20 * l, p + 11 * l - 20 * l, 40 * l, 40 * l, 20 * l, 20, 85, 133);
    Rounded(r, cx - 15 * l, p + 11 * l - 15 * l, 30 * l, 30 * l, 15 * l, 9, 17, 23);
    Rect(r, cx - 3 * l, p - 33 * l, 6 * l, 43 * l, 120, 126, 128);
    Rounded(r, cx - 11 * l, p - 68 * l, 22 * l, 50 * l, 10 * l, 8, 9, 10);
    Rounded(r, cx - 8 * l, p - 66 * l, 14 * l, 44 * l, 7 * l, 33, 35, 37);
    Rounded(r, cx - 6 * l, p - 64 * l, 4 * l, 28 * l, 2 * l, 62, 64, 65);
}

// Harmless on an empty cache, and keeps the creations count. Call it while the renderer that made
// the texture still exists, since SDL destroys a renderer's textures along with it.
void ReleaseTexture(ThemeFrameCache& cache) {
    if (cache.texture) SDL_DestroyTexture(cache.texture);
    cache.texture = nullptr;
    cache.width = 0;
    cache.height = 0;
}

void DrawThemeFrame(ThemeFrameCache& cache, SDL_Renderer* renderer, Theme theme, int32_t width, int32_t height,
                    const SDL_FRect& picture) {
    if (theme == Theme::Clean || width <= 0 || height <= 0) return;
    // Redraws when the output size, theme or picture rectangle differs from what the texture was
    // made for. The renderer is not compared, so the cache has to be released before another
    // renderer is used.
    if (!(cache.texture && cache.width == width && cache.height == height && cache.theme == theme &&
          SameRect(cache.rect, picture))) {
        ReleaseTexture(cache);
        SDL_Texture* texture =
            SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!texture) return;  // the bare picture shows; the next present tries again
        ++cache.creations;
        cache.texture = texture;
        cache.width = width;
        cache.height = height;
        cache.theme = theme;
        cache.rect = picture;
        // The caller's target is remembered here and put back after the drawing, so that the final
        // copy lands where the caller was drawing.
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetRenderTarget(renderer, texture);
        // With blending off, each shape replaces both colour and opacity, which the clearing of
        // the hole depends on.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderClear(renderer);
        const float W = float(width), H = float(height);
        // An output of 1920 x 1080 gives min(2, 1.5) = 1.5, and 640 x 480 stays at 1.
        const float l = std::max(1.0f, std::min(W / 960.0f, H / 720.0f));
        switch (theme) {
            case Theme::Arcade: DrawArcade(renderer, W, H, picture, l); break;
            case Theme::Crt: DrawCrt(renderer, W, H, picture, l); break;
            case Theme::Cabinet: DrawCabinet(renderer, W, H, picture, l); break;
            case Theme::Clean: break;
        }
        // Cuts the hole by writing zero opacity over the panels, so it has to follow the art. With
        // blending on, a fully transparent fill would change nothing.
        Colour(renderer, 0, 0, 0, 0);
        FillSolidRect(renderer, picture.x, picture.y, picture.w, picture.h);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        if (theme == Theme::Crt) DrawCrtScreen(renderer, picture);
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderTarget(renderer, target);
    }
    // Null rectangles stretch the whole texture over the whole target; its blend mode lets the
    // picture show through the hole.
    SDL_RenderTexture(renderer, cache.texture, nullptr, nullptr);
}

}  // namespace port
