#include "soundtrack/rate_converter.h"

namespace port {

void RateConverter::Convert(const float* in, size_t frames, int32_t from, int32_t to, std::vector<float>& out) {
    if (frames == 0 || from <= 0 || to <= 0) return;
    if (from == to) {
        out.insert(out.end(), in, in + 2 * frames);
        // The next output frame is the next input frame.
        position = 1.0;
        last[0] = in[2 * frames - 2];
        last[1] = in[2 * frames - 1];
        hasLast = 1;
        return;
    }
    const double step = double(from) / double(to);
    // Input frame i of this piece is x(i); x(-1) is the last frame kept.
    auto x = [&](ptrdiff_t i, int channel) { return i < 0 ? last[channel] : in[2 * size_t(i) + size_t(channel)]; };
    double p = hasLast ? position - 1.0 : 0.0;
    while (p <= double(frames) - 1.0) {
        const ptrdiff_t i = p < 0.0 ? -1 : ptrdiff_t(p);
        const float t = float(p - double(i));
        for (int c = 0; c < 2; ++c) {
            const float a = x(i, c);
            // At the piece's last frame the next is not known yet: only t == 0 lands here.
            const float b = size_t(i + 1) < frames ? x(i + 1, c) : a;
            out.push_back(a + t * (b - a));
        }
        p += step;
    }
    position = p - (double(frames) - 1.0);
    last[0] = in[2 * frames - 2];
    last[1] = in[2 * frames - 1];
    hasLast = 1;
}

}  // namespace port
