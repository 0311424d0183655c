#pragma once
// Where the picture goes in the window and how the window follows it: the
// picture rectangle for each shape and scaling mode, the window's width factor,
// the whole-number enlargements of both presenter paths, and the audio queue
// controller's step. Plain arithmetic, no SDL.
#include <cstdint>

namespace port {

enum PictureShape : int32_t { kShape43 = 0, kShapeSquare = 1, kShapeFill = 2 };
enum PictureScaling : int32_t { kScalingSharp = 0, kScalingWhole = 1, kScalingSmooth = 2 };

struct PictureRectF {
    float x = 0, y = 0, w = 0, h = 0;
};

// The width of a 384-wide picture is 4:3; wider pictures are wider in proportion.
constexpr float kFourThirds = 1.3333334f;

float PixelAspect(int32_t width, int32_t height, int32_t shape, float fill);
PictureRectF PictureRect(int32_t outW, int32_t outH, int32_t pictureW, int32_t pictureH, int32_t shape,
                         int32_t scaling);

// The sharp-bilinear shader's whole-number scale for one axis: the ratio
// rounded up, but a ratio at most 0.001 above a whole number keeps it.
float ShaderScale(float rectSize, float pictureSize);
// The renderer path's enlargement of the picture before its linear step, 1..8.
int32_t RendererFactor(float rectHeight, int32_t pictureHeight);

// The largest window scale, from 1 up to `wanted`, whose window of scale x 224
// lines and `aspect` times as wide fits in usableW x usableH; 1 when none does.
int32_t FittingScale(int32_t wanted, int32_t usableW, int32_t usableH, float aspect);

// The audio queue controller: the stream's frequency ratio for a queue of
// `queued` seconds (already multiplied by the speed divisor).
constexpr double kQueueTarget = 0.028;
constexpr double kQueueLimit = 0.11;
double QueueRatio(double queued, int32_t divisor);

}  // namespace port
