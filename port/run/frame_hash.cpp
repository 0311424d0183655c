#include "port/run/frame_hash.h"

#include <zlib.h>

#include <algorithm>
#include <bit>

namespace port {

using quillmar::Machine;

namespace {

// zlib's crc32 takes at most 4 GB a call; every piece here is far smaller.
struct Crc {
    uLong value = crc32(0, nullptr, 0);
    void Bytes(const void* p, size_t n) { value = crc32(value, static_cast<const Bytef*>(p), uInt(n)); }
    void U16(uint16_t v) {
        const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
        Bytes(b, 2);
    }
    void U32(uint32_t v) {
        const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        Bytes(b, 4);
    }
    void U64(uint64_t v) {
        U32(uint32_t(v));
        U32(uint32_t(v >> 32));
    }
};

uint16_t StatusWord(const quillmar::M68KContext& c) {
    return uint16_t((c.trace & 1) << 15 | (c.supervisor & 1) << 13 | (c.interruptMask & 7) << 8 | (c.flagX & 1) << 4 |
                    (c.flagN & 1) << 3 | (c.flagZ & 1) << 2 | (c.flagV & 1) << 1 | (c.flagC & 1));
}

void HashGame(Crc& crc, const Machine& m, bool withoutZ80) {
    const quillmar::M68KContext& c = m.m68k;
    for (uint32_t v : c.d) crc.U32(v);
    for (uint32_t v : c.a) crc.U32(v);
    crc.U32(c.pc);
    crc.U16(StatusWord(c));
    crc.U64(c.cycles);
    crc.Bytes(m.workRam.data(), m.workRam.size());
    crc.Bytes(m.videoRam.data(), m.videoRam.size());
    crc.Bytes(m.objectRam.data(), m.objectRam.size());
    if (withoutZ80) {
        // Byte 5 of the shared RAM is the Z80 program's own. The last is the
        // handshake, which the sound side sets at its start: the driver at the
        // run line's rising edge, the Z80 program once it runs, a frame later
        // at most; the 68000's answer over it is the same from both.
        crc.Bytes(m.sharedRam, 5);
        static_assert(quillmar::shared_ram::kHandshake == sizeof m.sharedRam - 1);
        crc.Bytes(m.sharedRam + 6, quillmar::shared_ram::kHandshake - 6);
    } else {
        crc.Bytes(m.sharedRam, sizeof m.sharedRam);
        const quillmar::Z80Context& z = m.z80;
        crc.Bytes(m.z80Ram, sizeof m.z80Ram);
        crc.Bytes(z.regs, 8);
        crc.Bytes(z.altRegs, 8);
        for (uint16_t v : {z.pc, z.sp, z.ix, z.iy, uint16_t(z.f), uint16_t(z.altF), uint16_t(z.r)}) crc.U16(v);
        crc.U64(z.cycles);
    }
    for (uint16_t r : m.regsA) crc.U16(r);
    for (uint16_t r : m.regsB) crc.U16(r);
    for (uint16_t r : m.outputRegs) crc.U16(r);
}

}  // namespace

uint32_t FrameHash(const Machine& machine, bool pictureOnly, bool withoutZ80) {
    Crc crc;
    if (!pictureOnly) HashGame(crc, machine, withoutZ80);
    // Pixels go in as little-endian words, which is how both our targets hold them.
    static_assert(std::endian::native == std::endian::little);
    const size_t pixels = std::min(size_t(machine.lineWidth) * quillmar::kFrameBufferLines, machine.frameBuffer.size());
    crc.Bytes(machine.frameBuffer.data(), pixels * 4);
    return uint32_t(crc.value);
}

bool WriteHashLine(quillmar::OutputFile& log, uint64_t frames, uint32_t hash) {
    char line[40];
    const int n = std::snprintf(line, sizeof line, "%llu %08x\n", static_cast<unsigned long long>(frames),
                                static_cast<unsigned>(hash));
    return log.Write(line, size_t(n));
}

}  // namespace port
