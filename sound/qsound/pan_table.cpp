// The pan gains, computed exactly in integers at compile time so every build
// and platform holds the same table.
#include "sound/qsound/qsound.h"

namespace quillmar {
namespace {

constexpr uint64_t IntegerSqrt(uint64_t n) {
    uint64_t lo = 0, hi = n < 2 ? n : n / 2 + 1;
    while (lo < hi) {
        uint64_t mid = (lo + hi + 1) / 2;
        if (mid * mid <= n)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

// 16,384 x sqrt(k / 32) = sqrt(2^23 x k); n is a whole number, so sqrt(n) never
// lies exactly halfway and rounding up when n > s^2 + s is rounding to nearest.
constexpr int16_t PanGain(int i) {
    uint64_t n = (uint64_t(1) << 23) * uint64_t(32 - i);
    uint64_t s = IntegerSqrt(n);
    if (n > s * s + s) ++s;
    return int16_t(s);
}

struct PanTable {
    int16_t gain[33];
    constexpr PanTable() : gain() {
        for (int i = 0; i < 33; ++i) gain[i] = PanGain(i);
    }
};

constexpr PanTable kPan;
static_assert(kPan.gain[0] == 16384 && kPan.gain[16] == 11585 && kPan.gain[24] == 8192 && kPan.gain[31] == 2896 &&
              kPan.gain[32] == 0);

}  // namespace

const int16_t QSoundPanTable[33] = {
#define G(i) kPan.gain[i]
    G(0),  G(1),  G(2),  G(3),  G(4),  G(5),  G(6),  G(7),  G(8),  G(9),  G(10),
    G(11), G(12), G(13), G(14), G(15), G(16), G(17), G(18), G(19), G(20), G(21),
    G(22), G(23), G(24), G(25), G(26), G(27), G(28), G(29), G(30), G(31), G(32),
#undef G
};

}  // namespace quillmar
