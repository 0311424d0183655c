/*
 * Shows a 32-bit picture in a window, either with SDL's GPU API and a pair of shaders or with an
 * SDL renderer. Open settles which path is used, and Present then goes by whether a GPU device
 * exists. Both paths keep textures between frames and remake them when the picture's size changes,
 * which they track in the same two fields. Release takes everything down in dependency order.
 * PresentTest runs the GPU path without a window and reads the drawn pixels back.
 */
#include "port/window/presenter.h"

#include <cstring>

#include "port/window/shaders/sharp_bilinear_frag.h"
#include "port/window/shaders/sharp_bilinear_vert.h"

namespace port {

namespace {

// Red comes first in memory. The renderer path's XBGR8888 has the same byte layout on a
// little-endian machine, so both paths take the same pixels.
constexpr SDL_GPUTextureFormat kPictureFormat = SDL_GPU_TEXTUREFORMAT_R8G8B8A8_UNORM;

std::string SdlError() { return SDL_GetError(); }

// The sampler and uniform buffer counts must match what the shader itself declares. The result is
// null on failure, which CreatePipeline checks.
SDL_GPUShader* MakeShader(SDL_GPUDevice* device, SDL_GPUShaderStage stage, uint32_t samplers, uint32_t uniforms) {
    const ShaderProgram program = ShaderFor(SDL_GetGPUShaderFormats(device), stage);
    SDL_GPUShaderCreateInfo info{};
    info.code_size = program.size;
    info.code = program.code;
    info.entrypoint = program.entry;
    info.format = program.format;
    info.stage = stage;
    info.num_samplers = samplers;
    info.num_uniform_buffers = uniforms;
    return SDL_CreateGPUShader(device, &info);
}

SDL_GPUTexture* MakeTexture(SDL_GPUDevice* device, int32_t w, int32_t h, SDL_GPUTextureUsageFlags usage) {
    SDL_GPUTextureCreateInfo info{};
    info.type = SDL_GPU_TEXTURETYPE_2D;
    info.format = kPictureFormat;
    info.usage = usage;
    info.width = static_cast<uint32_t>(w);
    info.height = static_cast<uint32_t>(h);
    info.layer_count_or_depth = 1;
    info.num_levels = 1;
    return SDL_CreateGPUTexture(device, &info);
}

SDL_GPUTransferBuffer* MakeTransfer(SDL_GPUDevice* device, SDL_GPUTransferBufferUsage usage, uint32_t bytes) {
    SDL_GPUTransferBufferCreateInfo info{};
    info.usage = usage;
    info.size = bytes;
    return SDL_CreateGPUTransferBuffer(device, &info);
}

}  // namespace

// Metal source is chosen whenever the device takes it, and SPIR-V otherwise. The format returned
// must go with the code, since MakeShader hands both to SDL.
ShaderProgram ShaderFor(SDL_GPUShaderFormat formats, SDL_GPUShaderStage stage) {
    const bool vertex = stage == SDL_GPU_SHADERSTAGE_VERTEX;
    if (formats & SDL_GPU_SHADERFORMAT_MSL) {
        // The translator names the entry point main0: main is reserved in Metal.
        if (vertex) return {sharp_bilinear_vert_msl, sizeof sharp_bilinear_vert_msl, "main0", SDL_GPU_SHADERFORMAT_MSL};
        return {sharp_bilinear_frag_msl, sizeof sharp_bilinear_frag_msl, "main0", SDL_GPU_SHADERFORMAT_MSL};
    }
    if (vertex) return {sharp_bilinear_vert, sizeof sharp_bilinear_vert, "main", SDL_GPU_SHADERFORMAT_SPIRV};
    return {sharp_bilinear_frag, sizeof sharp_bilinear_frag, "main", SDL_GPU_SHADERFORMAT_SPIRV};
}

// Gives the fragment shader the picture's size and a whole-number scale for each axis. A 384x224
// picture in an 896x672 rectangle gets 3 and 3, as 896 / 384 is about 2.33 and rounds up. Smooth
// scaling uses 1 on both axes.
Sizes ShaderSizes(PictureRectF rect, int32_t pictureWidth, int32_t pictureHeight, int32_t scaling) {
    Sizes s{};
    s.size[0] = static_cast<float>(pictureWidth);
    s.size[1] = static_cast<float>(pictureHeight);
    if (scaling == kScalingSmooth) {
        s.scale[0] = s.scale[1] = 1.0f;
    } else {
        s.scale[0] = ShaderScale(rect.w, s.size[0]);
        s.scale[1] = ShaderScale(rect.h, s.size[1]);
    }
    return s;
}

Presenter::~Presenter() {
    Release();
    adjusted = {};
}

bool Presenter::Open(SDL_Window* target, bool gpuWanted, std::string& error) {
    window = target;
    // A failed GPU attempt has let go of the window and device by now, so the renderer can take
    // the window. Its message stays in `error` even when the renderer then opens.
    if (gpuWanted && OpenGpu(target, error)) return true;
    renderer = SDL_CreateRenderer(target, nullptr);
    if (!renderer) {
        error = SdlError();
        return false;
    }
    // The window loop's own throttle sets the frame rate.
    SDL_SetRenderVSync(renderer, 0);
    return true;
}

bool Presenter::OpenGpu(SDL_Window* target, std::string& error) {
    device = SDL_CreateGPUDevice(kShaderFormats, false, nullptr);
    if (!device) {
        error = SdlError();
        return false;
    }
    SDL_GPUTextureFormat format = kPictureFormat;
    if (target) {
        if (!SDL_ClaimWindowForGPUDevice(device, target)) {
            error = SdlError();
            // Destroyed here rather than through Release, which would also give back a window that
            // was never claimed.
            SDL_DestroyGPUDevice(device);
            device = nullptr;
            return false;
        }
        // Neither mode waits for the display, so presenting does not hold up the caller's own
        // pacing. Immediate is preferred; if the window supports neither, SDL's default of
        // vertical sync stays.
        for (SDL_GPUPresentMode mode : {SDL_GPU_PRESENTMODE_IMMEDIATE, SDL_GPU_PRESENTMODE_MAILBOX}) {
            if (SDL_WindowSupportsGPUPresentMode(device, target, mode)) {
                SDL_SetGPUSwapchainParameters(device, target, SDL_GPU_SWAPCHAINCOMPOSITION_SDR, mode);
                break;
            }
        }
        // The pipeline must be built for the format it draws into, so this is asked once the
        // swapchain's parameters are set.
        format = SDL_GetGPUSwapchainTextureFormat(device, target);
    }
    if (!CreatePipeline(format, error)) {
        Release();
        return false;
    }
    return true;
}

bool Presenter::CreatePipeline(SDL_GPUTextureFormat format, std::string& error) {
    SDL_GPUShader* vertex = MakeShader(device, SDL_GPU_SHADERSTAGE_VERTEX, 0, 0);
    // One sampler and one uniform buffer: the picture and the Sizes that DrawGpu binds at slot 0.
    SDL_GPUShader* fragment = MakeShader(device, SDL_GPU_SHADERSTAGE_FRAGMENT, 1, 1);
    if (vertex && fragment) {
        SDL_GPUColorTargetDescription colour{};
        colour.format = format;
        SDL_GPUGraphicsPipelineCreateInfo info{};
        info.vertex_shader = vertex;
        info.fragment_shader = fragment;
        info.primitive_type = SDL_GPU_PRIMITIVETYPE_TRIANGLELIST;
        info.rasterizer_state.fill_mode = SDL_GPU_FILLMODE_FILL;
        // With no culling, the winding of the triangle does not matter.
        info.rasterizer_state.cull_mode = SDL_GPU_CULLMODE_NONE;
        info.target_info.color_target_descriptions = &colour;
        info.target_info.num_color_targets = 1;
        pipeline = SDL_CreateGPUGraphicsPipeline(device, &info);
    }
    // The finished pipeline no longer needs the shader objects. Each is checked alone because one
    // may exist without the other.
    if (vertex) SDL_ReleaseGPUShader(device, vertex);
    if (fragment) SDL_ReleaseGPUShader(device, fragment);

    SDL_GPUSamplerCreateInfo samplerInfo{};
    samplerInfo.min_filter = SDL_GPU_FILTER_LINEAR;
    samplerInfo.mag_filter = SDL_GPU_FILTER_LINEAR;
    samplerInfo.mipmap_mode = SDL_GPU_SAMPLERMIPMAPMODE_NEAREST;
    // Clamping keeps linear filtering at the border from mixing in pixels of the opposite edge.
    samplerInfo.address_mode_u = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    samplerInfo.address_mode_v = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    samplerInfo.address_mode_w = SDL_GPU_SAMPLERADDRESSMODE_CLAMP_TO_EDGE;
    sampler = SDL_CreateGPUSampler(device, &samplerInfo);
    if (pipeline && sampler) return true;
    // Whatever was created stays in the members, and the caller's Release frees it.
    error = SdlError();
    return false;
}

// GPU objects go before their device, the window is given back before the device is destroyed, and
// textures go before their renderer. All handles are then nulled, so a second call, such as the
// destructor's after a failed open, does nothing.
void Presenter::Release() {
    if (device) {
        if (transfer) SDL_ReleaseGPUTransferBuffer(device, transfer);
        if (texture) SDL_ReleaseGPUTexture(device, texture);
        if (sampler) SDL_ReleaseGPUSampler(device, sampler);
        if (pipeline) SDL_ReleaseGPUGraphicsPipeline(device, pipeline);
        if (window) SDL_ReleaseWindowFromGPUDevice(device, window);
        SDL_DestroyGPUDevice(device);
    }
    device = nullptr;
    pipeline = nullptr;
    sampler = nullptr;
    texture = nullptr;
    transfer = nullptr;
    if (streaming) SDL_DestroyTexture(streaming);
    if (scaled) SDL_DestroyTexture(scaled);
    if (renderer) SDL_DestroyRenderer(renderer);
    streaming = nullptr;
    scaled = nullptr;
    renderer = nullptr;
    // Zero matches no real factor or size, so the next picture makes new textures.
    factor = 0;
    pictureWidth = pictureHeight = 0;
}

void Presenter::OutputSize(int& width, int& height) const {
    width = height = 0;
    if (renderer)
        SDL_GetRenderOutputSize(renderer, &width, &height);
    else if (window)
        SDL_GetWindowSizeInPixels(window, &width, &height);
}

// Copies the picture into the transfer buffer and records its copy to the texture. It opens a copy
// pass, so it must not be called inside a render pass, and it has to come before DrawGpu, which
// reads the size and texture set here.
bool Presenter::Upload(SDL_GPUCommandBuffer* commands, const uint32_t* pixels, int32_t width, int32_t height) {
    if (width != pictureWidth || height != pictureHeight || !texture || !transfer) {
        // SDL puts off the actual freeing until the GPU has finished with them, so no wait is
        // needed.
        if (transfer) SDL_ReleaseGPUTransferBuffer(device, transfer);
        if (texture) SDL_ReleaseGPUTexture(device, texture);
        texture = MakeTexture(device, width, height, SDL_GPU_TEXTUREUSAGE_SAMPLER);
        transfer = MakeTransfer(device, SDL_GPU_TRANSFERBUFFERUSAGE_UPLOAD,
                                static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 4u);
        // The size is remembered only once both exist, so a failure is tried again.
        if (!texture || !transfer) {
            pictureWidth = pictureHeight = 0;
            return false;
        }
        pictureWidth = width;
        pictureHeight = height;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4u;
    // Cycling gives a fresh buffer while the GPU may still read the last frame's.
    void* mapped = SDL_MapGPUTransferBuffer(device, transfer, true);
    if (!mapped) return false;
    std::memcpy(mapped, pixels, bytes);
    SDL_UnmapGPUTransferBuffer(device, transfer);
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    SDL_GPUTextureTransferInfo source{};
    source.transfer_buffer = transfer;
    SDL_GPUTextureRegion destination{};
    destination.texture = texture;
    destination.w = static_cast<uint32_t>(width);
    destination.h = static_cast<uint32_t>(height);
    destination.d = 1;
    // The texture is cycled too, so frames still being drawn keep their own picture.
    SDL_UploadToGPUTexture(copy, &source, &destination, true);
    SDL_EndGPUCopyPass(copy);
    return true;
}

void Presenter::DrawGpu(SDL_GPUCommandBuffer* commands, SDL_GPUTexture* target, PictureRectF rect) {
    SDL_GPUColorTargetInfo colour{};
    colour.texture = target;
    colour.clear_color = SDL_FColor{0, 0, 0, 1};
    // The clear covers the whole target whatever the viewport, which gives the black bars around
    // the picture.
    colour.load_op = SDL_GPU_LOADOP_CLEAR;
    colour.store_op = SDL_GPU_STOREOP_STORE;
    const Sizes sizes = ShaderSizes(rect, pictureWidth, pictureHeight, scaling);
    SDL_PushGPUFragmentUniformData(commands, 0, &sizes, sizeof sizes);
    SDL_GPURenderPass* pass = SDL_BeginGPURenderPass(commands, &colour, 1, nullptr);
    SDL_BindGPUGraphicsPipeline(pass, pipeline);
    SDL_GPUViewport viewport{rect.x, rect.y, rect.w, rect.h, 0.0f, 1.0f};
    // The viewport alone places and stretches the picture; the shaders' output fills it.
    SDL_SetGPUViewport(pass, &viewport);
    SDL_GPUTextureSamplerBinding binding{texture, sampler};
    SDL_BindGPUFragmentSamplers(pass, 0, &binding, 1);
    // Three vertices with no vertex buffer bound: the vertex shader has to derive the positions
    // from the vertex index.
    SDL_DrawGPUPrimitives(pass, 3, 1, 0, 0);
    SDL_EndGPURenderPass(pass);
}

bool Presenter::Present(const uint32_t* pixels, int32_t width, int32_t height, PictureRectF rect,
                        const OverlayCallback& overlay) {
    // 0 and 100 are the neutral values and skip the work. Otherwise a copy is adjusted, because
    // the caller's pixels are const, and `pixels` points to that copy for the rest of the call.
    if (brightness != 0 || contrast != 100) {
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        adjusted.resize(count);
        AdjustPixels(table, pixels, count, adjusted.data());
        pixels = adjusted.data();
    }
    if (!device) return PresentRenderer(pixels, width, height, rect, overlay);

    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
    if (!commands) return false;
    SDL_GPUTexture* swapchain = nullptr;
    // No swapchain texture (a minimised window): an empty submit shows nothing.
    if (SDL_AcquireGPUSwapchainTexture(commands, window, &swapchain, nullptr, nullptr) && swapchain &&
        Upload(commands, pixels, width, height))
        DrawGpu(commands, swapchain, rect);
    // The buffer is submitted even when nothing was drawn, since SDL does not allow cancelling
    // once a swapchain texture has been acquired.
    return SDL_SubmitGPUCommandBuffer(commands);
}

bool Presenter::PresentRenderer(const uint32_t* pixels, int32_t width, int32_t height, PictureRectF rect,
                                const OverlayCallback& overlay) {
    if (!streaming || width != pictureWidth || height != pictureHeight) {
        if (streaming) SDL_DestroyTexture(streaming);
        streaming = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (streaming) SDL_SetTextureScaleMode(streaming, SDL_SCALEMODE_NEAREST);
        pictureWidth = streaming ? width : 0;
        pictureHeight = streaming ? height : 0;
        // The enlarged texture depends on the picture's size as well, so a new size must force it
        // to be remade even at the same factor.
        factor = 0;
    }
    if (!streaming) return false;
    SDL_UpdateTexture(streaming, nullptr, pixels, width * 4);
    const SDL_FRect dst{rect.x, rect.y, rect.w, rect.h};
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    if (scaling == kScalingSmooth) {
        // The filter is set on each frame because the same texture serves both scaling modes.
        SDL_SetTextureScaleMode(streaming, SDL_SCALEMODE_LINEAR);
        SDL_RenderClear(renderer);
        SDL_RenderTexture(renderer, streaming, nullptr, &dst);
    } else {
        SDL_SetTextureScaleMode(streaming, SDL_SCALEMODE_NEAREST);
        // Enlarges by a whole number with hard pixels, then fits the rest linearly. For 224 lines
        // in a 600-high rectangle the factor is 3, so 384x224 becomes 1152x672 and is shrunk
        // slightly.
        const int32_t f = RendererFactor(rect.h, height);
        if (f != factor) {
            if (scaled) SDL_DestroyTexture(scaled);
            scaled =
                SDL_CreateTexture(renderer, SDL_PIXELFORMAT_XBGR8888, SDL_TEXTUREACCESS_TARGET, width * f, height * f);
            if (scaled) SDL_SetTextureScaleMode(scaled, SDL_SCALEMODE_LINEAR);
            factor = f;
        }
        if (scaled) {
            SDL_SetRenderTarget(renderer, scaled);
            SDL_RenderTexture(renderer, streaming, nullptr, nullptr);
            // Drawing must return to the window before the clear below, which would otherwise wipe
            // the enlarged picture.
            SDL_SetRenderTarget(renderer, nullptr);
        }
        SDL_RenderClear(renderer);
        // If the enlarged texture could not be made, the picture is stretched directly with
        // nearest filtering.
        SDL_RenderTexture(renderer, scaled ? scaled : streaming, nullptr, &dst);
    }
    // Comes after the picture, so that the overlay lies on top of it.
    if (overlay) overlay(renderer);
    return SDL_RenderPresent(renderer);
}

bool PresentTest(const uint32_t* pixels, int32_t pictureW, int32_t pictureH, int32_t outW, int32_t outH,
                 PictureRectF rect, int32_t scaling, std::vector<uint32_t>& out, std::string& error) {
    Presenter p;
    p.scaling = scaling;
    p.device = SDL_CreateGPUDevice(kShaderFormats, false, nullptr);
    if (!p.device) {
        error = SdlError();
        return false;
    }
    // With no swapchain here, the pipeline is built for the format that MakeTexture gives the
    // offscreen target.
    if (!p.CreatePipeline(kPictureFormat, error)) return false;  // the Presenter releases the rest
    SDL_GPUDevice* device = p.device;
    SDL_GPUTexture* target =
        MakeTexture(device, outW, outH, SDL_GPU_TEXTUREUSAGE_SAMPLER | SDL_GPU_TEXTUREUSAGE_COLOR_TARGET);
    // Rows are packed without padding, four bytes a pixel: 896x672 takes 2,408,448 bytes.
    const uint32_t bytes = static_cast<uint32_t>(outW) * static_cast<uint32_t>(outH) * 4u;
    SDL_GPUTransferBuffer* download = MakeTransfer(device, SDL_GPU_TRANSFERBUFFERUSAGE_DOWNLOAD, bytes);
    SDL_GPUCommandBuffer* commands = SDL_AcquireGPUCommandBuffer(device);
    bool ok = false;
    // Frees what the Presenter does not own. It must run while `p` still holds the device, so each
    // return below goes through it.
    auto finish = [&] {
        if (download) SDL_ReleaseGPUTransferBuffer(device, download);
        if (target) SDL_ReleaseGPUTexture(device, target);
        return ok;
    };
    if (!target || !download || !commands) {
        error = SdlError();
        // An acquired command buffer is submitted even on failure, so that none is left open.
        if (commands) SDL_SubmitGPUCommandBuffer(commands);
        return finish();
    }
    if (!p.Upload(commands, pixels, pictureW, pictureH)) {
        error = SdlError();
        SDL_SubmitGPUCommandBuffer(commands);
        return finish();
    }
    p.DrawGpu(commands, target, rect);
    SDL_GPUCopyPass* copy = SDL_BeginGPUCopyPass(commands);
    SDL_GPUTextureRegion region{};
    region.texture = target;
    region.w = static_cast<uint32_t>(outW);
    region.h = static_cast<uint32_t>(outH);
    region.d = 1;
    SDL_GPUTextureTransferInfo into{};
    into.transfer_buffer = download;
    SDL_DownloadFromGPUTexture(copy, &region, &into);
    SDL_EndGPUCopyPass(copy);
    // The submit returns before the GPU is done. Only after the fence wait does the download
    // buffer hold the finished picture.
    SDL_GPUFence* fence = SDL_SubmitGPUCommandBufferAndAcquireFence(commands);
    bool waited = fence && SDL_WaitForGPUFences(device, true, &fence, 1);
    if (fence) SDL_ReleaseGPUFence(device, fence);
    // No cycling here: it could hand back a different buffer from the one the GPU just filled.
    void* mapped = waited ? SDL_MapGPUTransferBuffer(device, download, false) : nullptr;
    if (mapped) {
        // `out` is touched only on success and holds one value per pixel, row after row.
        out.resize(static_cast<size_t>(outW) * static_cast<size_t>(outH));
        std::memcpy(out.data(), mapped, bytes);
        SDL_UnmapGPUTransferBuffer(device, download);
        ok = true;
    } else {
        error = SdlError();
    }
    return finish();
}

}  // namespace port
