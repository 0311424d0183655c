#pragma once
// The one object that saves and loads state. Every part has a single serialize
// routine that runs in both directions: when writing, Transfer appends; when
// reading, Transfer copies out and advances, clearing `ok` on a short read.
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace quillmar {

// Section tags read their four letters from the most significant byte down, so
// the stream, being little-endian, holds the letters reversed ("MACH" -> "HCAM").
constexpr uint32_t SectionTag(const char (&letters)[5]) {
    return (uint32_t(uint8_t(letters[0])) << 24) | (uint32_t(uint8_t(letters[1])) << 16) |
           (uint32_t(uint8_t(letters[2])) << 8) | uint32_t(uint8_t(letters[3]));
}

struct StateStream {
    int32_t version = 0;  // 0: the current format, both directions
    std::vector<uint8_t>* bytes = nullptr;
    uint64_t position = 0;
    uint8_t writing = 0;
    uint8_t ok = 1;
    uint8_t ranShort = 0;  // a read found fewer bytes than it asked for

    static StateStream ForWriting(std::vector<uint8_t>& out) {
        StateStream s;
        s.bytes = &out;
        s.writing = 1;
        return s;
    }
    static StateStream ForReading(std::vector<uint8_t>& in, int32_t version = 0) {
        StateStream s;
        s.bytes = &in;
        s.version = version;
        return s;
    }

    uint64_t Remaining() const { return position <= bytes->size() ? bytes->size() - position : 0; }

    // Moves n bytes. A short read clears ok and leaves p and the position alone;
    // later transfers still read wherever enough bytes remain.
    void Transfer(void* p, uint64_t n) {
        if (n == 0) return;
        if (writing) {
            const auto* src = static_cast<const uint8_t*>(p);
            bytes->insert(bytes->end(), src, src + n);
            return;
        }
        if (!Holds(n)) return;
        std::memcpy(p, bytes->data() + position, n);
        position += n;
    }

    // Before a read of n bytes that must come whole: false, the stream marked
    // as run short, when fewer remain.
    bool Holds(uint64_t n) {
        if (Remaining() >= n) return true;
        ok = 0;
        ranShort = 1;
        return false;
    }

    // Scalars travel little-endian, as the host holds them on both our targets.
    template <typename T>
    void Value(T& v) {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>);
        Transfer(&v, sizeof v);
    }

    // Writes the tag, or reads four bytes and clears ok unless they are the tag.
    void Tag(uint32_t tag) {
        if (writing) {
            Value(tag);
            return;
        }
        uint32_t got = ~tag;
        uint64_t before = position;
        Transfer(&got, 4);
        if (position == before) return;  // short read already cleared ok
        if (got != tag) ok = 0;
    }

    // A flag byte read from a stream must be 0 or 1; anything else marks the stream bad.
    void Flag(uint8_t& v) {
        uint8_t t = v;
        Value(t);
        if (writing) return;
        if (t > 1) {
            ok = 0;
            return;
        }
        v = t;
    }
};

}  // namespace quillmar
