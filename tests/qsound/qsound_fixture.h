#pragma once
// Helpers shared by the QSound tests: register writes through the three ports
// and a small sample ROM whose bytes are easy to recognise.
#include <cstdint>
#include <ostream>
#include <vector>

#include "sound/qsound/qsound.h"

namespace qsound_test {

inline void WriteRegister(quillmar::QSound& q, uint8_t reg, uint16_t data) {
    q.Write(0, uint8_t(data >> 8));
    q.Write(1, uint8_t(data & 0xFF));
    q.Write(2, reg);
}

struct VoiceSetup {
    uint16_t bank = 0;
    uint16_t address = 0;
    uint16_t rate = 0;
    uint16_t phase = 0;
    int16_t loop = 0;
    int16_t end = 0x7FFF;
    int16_t volume = 0x4000;
    uint16_t pan = 0x120;
    int16_t echo = 0;
};

// Programs a voice the way the sound program does: the bank goes through the
// previous voice's slot.
inline void SetVoice(quillmar::QSound& q, int voice, const VoiceSetup& s) {
    const uint8_t base = uint8_t(voice * 8);
    WriteRegister(q, uint8_t(((voice + 15) & 15) * 8), s.bank);
    WriteRegister(q, base + 1, s.address);
    WriteRegister(q, base + 2, s.rate);
    WriteRegister(q, base + 3, s.phase);
    WriteRegister(q, base + 4, uint16_t(s.loop));
    WriteRegister(q, base + 5, uint16_t(s.end));
    WriteRegister(q, base + 6, uint16_t(s.volume));
    WriteRegister(q, uint8_t(0x80 + voice), s.pan);
    WriteRegister(q, uint8_t(0xBA + voice), uint16_t(s.echo));
}

struct Frame {
    int16_t left, right;
    bool operator==(const Frame& o) const { return left == o.left && right == o.right; }
};

inline std::ostream& operator<<(std::ostream& os, const Frame& f) {
    return os << "(" << f.left << ", " << f.right << ")";
}

inline Frame Render(quillmar::QSound& q) {
    int16_t out[2];
    q.RenderSample(out);
    return {out[0], out[1]};
}

// The model's whole state as its save-state section.
inline std::vector<uint8_t> StateBytes(quillmar::QSound& q) {
    std::vector<uint8_t> bytes;
    auto s = quillmar::StateStream::ForWriting(bytes);
    q.Serialize(s);
    return bytes;
}

// The four silent frames that follow every reset.
inline void PassSilence(quillmar::QSound& q) {
    for (int i = 0; i < 4; ++i) Render(q);
}

// Sample ROM: `size` bytes, each byte given by the callable of its index.
template <typename F>
std::vector<uint8_t> MakeRom(size_t size, F byteAt) {
    std::vector<uint8_t> rom(size);
    for (size_t i = 0; i < size; ++i) rom[i] = uint8_t(byteAt(i));
    return rom;
}

}  // namespace qsound_test
