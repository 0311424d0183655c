#pragma once
// The board's 93C46-type serial EEPROM: 64 words of operator settings behind a
// three-line serial port (chip select, clock, data in) and one data-out line.
#include <cstdint>

#include "core/base/state_stream.h"

namespace quillmar {

struct Eeprom {
    static constexpr uint32_t kWords = 64;
    static constexpr uint32_t kFileBytes = kWords * 2;

    uint16_t words[kWords];
    uint8_t dirty = 0;  // a store happened; the front end writes the file back
    uint8_t csLine = 0;
    uint8_t clockLine = 0;
    uint8_t dataOut = 1;
    uint8_t writeEnabled = 0;
    uint8_t started = 0;
    uint32_t shift = 0;
    uint32_t bitCount = 0;
    int32_t readBits = -1;  // bits of readWord still to send; -1 when not reading
    uint32_t readWord = 0;
    uint32_t address = 0;
    uint32_t pendingWrite = 0;  // data bits awaited for: 0 none, 1 WRITE, 2 WRAL

    Eeprom();

    // One update of the three input lines.
    void Clock(uint8_t chipSelect, uint8_t clock, uint8_t dataIn);

    // The section EEPR; the dirty flag is not part of it. A load that fails
    // leaves every field as it was.
    void Serialize(StateStream& stream);

    // The EEPROM file: the 64 words as 128 bytes, each word little-endian.
    void ToFile(uint8_t (&out)[kFileBytes]) const;
    // False, changing nothing, unless the file is exactly 128 bytes.
    bool FromFile(const uint8_t* data, uint64_t size);

private:
    void RunCommand(uint32_t opcode);
};

}  // namespace quillmar
