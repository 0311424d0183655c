#pragma once
// Stereo float sound from one rate to another by linear interpolation, in
// pieces: the position between pieces is carried, so pieces joined give what
// the whole would. Used where one output holds files of several rates.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace port {

struct RateConverter {
    // Appends `frames` interleaved stereo frames made at `from` to out, made at
    // `to`. Equal rates copy the frames unchanged.
    void Convert(const float* in, size_t frames, int32_t from, int32_t to, std::vector<float>& out);

    // Where the next output frame falls, in input frames after the last frame
    // kept; the last input frame seen, its left and right.
    double position = 0.0;
    float last[2] = {0.0f, 0.0f};
    uint8_t hasLast = 0;
};

}  // namespace port
