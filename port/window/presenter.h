#pragma once
// Puts the picture into the window, through SDL's GPU API with the
// sharp-bilinear shader, or through SDL's 2D renderer (whole-number nearest
// enlargement, then one linear step), which is also where frame themes draw.
// Both paths pass the picture through the brightness and contrast table.
#include <SDL3/SDL.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "port/settings/colour_table.h"
#include "port/window/picture_geometry.h"

namespace port {

// The fragment shader's uniform block.
struct Sizes {
    float size[2];
    float scale[2];
};
static_assert(sizeof(Sizes) == 16);

using OverlayCallback = std::function<void(SDL_Renderer*)>;

// A stage's shader program in the form a device takes: Metal Shading Language
// where the device reads it, else SPIR-V.
struct ShaderProgram {
    const uint8_t* code;
    size_t size;
    const char* entry;
    SDL_GPUShaderFormat format;
};
ShaderProgram ShaderFor(SDL_GPUShaderFormat formats, SDL_GPUShaderStage stage);

// The shader forms the program carries, for device creation.
constexpr SDL_GPUShaderFormat kShaderFormats = SDL_GPU_SHADERFORMAT_SPIRV | SDL_GPU_SHADERFORMAT_MSL;

class Presenter {
public:
    SDL_Window* window = nullptr;
    int32_t brightness = 0;
    int32_t contrast = 100;
    ColourTable table{};
    std::vector<uint32_t> adjusted;
    int32_t scaling = 0;
    SDL_GPUDevice* device = nullptr;
    SDL_GPUGraphicsPipeline* pipeline = nullptr;
    SDL_GPUSampler* sampler = nullptr;
    SDL_GPUTexture* texture = nullptr;
    SDL_GPUTransferBuffer* transfer = nullptr;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* streaming = nullptr;
    SDL_Texture* scaled = nullptr;
    int32_t factor = 0;

    Presenter() = default;
    ~Presenter();
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    bool Open(SDL_Window* target, bool gpuWanted, std::string& error);
    bool OpenGpu(SDL_Window* target, std::string& error);
    bool CreatePipeline(SDL_GPUTextureFormat format, std::string& error);
    void Release();
    void OutputSize(int& width, int& height) const;
    bool Present(const uint32_t* pixels, int32_t width, int32_t height, PictureRectF rect,
                 const OverlayCallback& overlay);
    bool Upload(SDL_GPUCommandBuffer* commands, const uint32_t* pixels, int32_t width, int32_t height);
    void DrawGpu(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* target, PictureRectF rect);

private:
    bool PresentRenderer(const uint32_t* pixels, int32_t width, int32_t height, PictureRectF rect,
                         const OverlayCallback& overlay);
};

// The Sizes block for a picture drawn into rect.
Sizes ShaderSizes(PictureRectF rect, int32_t pictureWidth, int32_t pictureHeight, int32_t scaling);

// Offscreen GPU render of a picture into an output of outW x outH, read back
// into out (same byte layout as the picture).
bool PresentTest(const uint32_t* pixels, int32_t pictureW, int32_t pictureH, int32_t outW, int32_t outH,
                 PictureRectF rect, int32_t scaling, std::vector<uint32_t>& out, std::string& error);

}  // namespace port
