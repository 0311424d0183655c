#pragma once
// The artwork around the picture for the arcade, crt and cabinet themes,
// drawn with SDL's 2D renderer into a cached transparent texture with a hole
// where the picture is, and laid over the picture on every present.
#include <cstdint>
#include <string_view>

#include <SDL3/SDL.h>

namespace port {

enum class Theme : int32_t { Clean = 0, Arcade = 1, Crt = 2, Cabinet = 3 };

// "clean", "arcade", "crt", "cabinet"; false for anything else.
bool ThemeFromName(std::string_view name, Theme& theme);
// F8: the next theme, after Cabinet back to Clean.
Theme NextTheme(Theme theme);

struct ThemeFrameCache {
    SDL_Texture* texture = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    Theme theme = Theme::Clean;
    SDL_FRect rect{0, 0, 0, 0};
    uint64_t creations = 0;  // textures made so far: the cache's own count of redraws
};

void DrawThemeFrame(ThemeFrameCache& cache, SDL_Renderer* renderer, Theme theme, int32_t width, int32_t height,
                    const SDL_FRect& picture);
void ReleaseTexture(ThemeFrameCache& cache);

// The drawing primitives the art is made of, in the renderer's current colour.
void FillSolidRect(SDL_Renderer* renderer, float x, float y, float w, float h);
void FillRoundedRect(SDL_Renderer* renderer, float x, float y, float w, float h, float radius);
void FillGradientQuad(SDL_Renderer* renderer, SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, float topGrey,
                      float bottomGrey);
void DrawJoystick(SDL_Renderer* renderer, float cx, float p, float l);

}  // namespace port
