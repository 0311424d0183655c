/*
 * Simulates the settings chip one clock at a time: while chip select is high, a rising clock edge
 * either sends a data bit or takes one in. After a start bit, eight bits gathered in shift become
 * an opcode and an address, which RunCommand carries out at once or turns into a running read or a
 * wait for 16 data bits. Saved states include a half-received command, while the file functions
 * move just the words.
 */
#include "core/machine/eeprom.h"

namespace quillmar {

namespace {
constexpr uint32_t kEepromTag = SectionTag("EEPR");
enum : uint32_t { kOpExtended = 0, kOpWrite = 1, kOpRead = 2, kOpErase = 3 };
enum : uint32_t { kNoData = 0, kDataForWrite = 1, kDataForWral = 2 };
}  // namespace

Eeprom::Eeprom() {
    // An erased cell reads as all ones, so a new board starts with a blank chip until a file or a
    // state fills it.
    for (uint16_t& w : words) w = 0xFFFF;
}

void Eeprom::Clock(uint8_t chipSelect, uint8_t clock, uint8_t dataIn) {
    if (!chipSelect) {
        // Deselect abandons whatever was under way.
        csLine = 0;
        // writeEnabled is left alone here, so an EWEN given in one selection still holds in the
        // next.
        started = 0;
        shift = 0;
        bitCount = 0;
        pendingWrite = kNoData;
        clockLine = clock;
        readBits = -1;
        dataOut = 1;
        return;
    }
    const bool risingEdge = clock && !clockLine;
    csLine = 1;
    clockLine = clock;
    if (!risingEdge) return;

    if (readBits >= 0) {
        // A READ keeps going into the following words for as long as clocks come.
        if (readBits == 0) {
            // After word 63 the read wraps to word 0, which also keeps the index inside the array.
            address = (address + 1) & 63;
            readWord = words[address];
            readBits = 16;
        }
        readBits -= 1;
        dataOut = (readWord >> readBits) & 1;
        return;
    }
    if (!started) {
        started = dataIn ? 1 : 0;  // zeros before the start bit are skipped
        return;
    }
    shift = shift * 2 + (dataIn ? 1 : 0);
    bitCount += 1;
    if (pendingWrite != kNoData) {
        if (bitCount < 16) return;
        // With writing disabled the 16 data bits are still consumed, so the serial sequence stays
        // in step, but nothing is stored and dirty is not set.
        if (writeEnabled) {
            const uint16_t value = uint16_t(shift);
            if (pendingWrite == kDataForWral) {
                for (uint16_t& w : words) w = value;
            } else {
                words[address] = value;
            }
            dirty = 1;
        }
        pendingWrite = kNoData;
        started = 0;
        bitCount = 0;
        shift = 0;
        return;
    }
    if (bitCount < 8) return;
    // Bits 10000101 make shift 0x85: the low six bits give address 5 and the top two give opcode
    // 2, a read.
    address = shift & 63;
    const uint32_t opcode = (shift >> 6) & 3;
    bitCount = 0;
    shift = 0;
    RunCommand(opcode);
}

// Commands that are finished fall through to clearing started, so the next one needs a new start
// bit. Those with data still to move return early and keep it set.
void Eeprom::RunCommand(uint32_t opcode) {
    switch (opcode) {
        case kOpRead:
            readWord = words[address];
            readBits = 16;
            dataOut = 0;  // the dummy zero that precedes the data
            return;       // started stays set: the read continues
        case kOpWrite: pendingWrite = kDataForWrite; return;
        case kOpErase:
            if (writeEnabled) {
                words[address] = 0xFFFF;
                dirty = 1;
            }
            break;
        case kOpExtended:
            switch (address >> 4) {
                case 0: writeEnabled = 0; break;  // EWDS
                case 1: pendingWrite = kDataForWral; return;
                case 2:  // ERAL
                    if (writeEnabled) {
                        for (uint16_t& w : words) w = 0xFFFF;
                        dirty = 1;
                    }
                    break;
                case 3: writeEnabled = 1; break;  // EWEN
            }
            break;
    }
    started = 0;
}

void Eeprom::Serialize(StateStream& stream) {
    stream.Tag(kEepromTag);
    if (stream.writing) {
        stream.Transfer(words, sizeof words);
        stream.Value(csLine);
        stream.Value(clockLine);
        stream.Value(dataOut);
        stream.Value(writeEnabled);
        stream.Value(started);
        stream.Value(shift);
        stream.Value(bitCount);
        stream.Value(readBits);
        stream.Value(readWord);
        stream.Value(address);
        stream.Value(pendingWrite);
        return;
    }
    // Read into a copy and keep it only when every field is sound, so a bad
    // stream never changes the settings the player has.
    Eeprom loaded = *this;
    stream.Transfer(loaded.words, sizeof loaded.words);
    stream.Flag(loaded.csLine);
    stream.Flag(loaded.clockLine);
    stream.Flag(loaded.dataOut);
    stream.Flag(loaded.writeEnabled);
    stream.Flag(loaded.started);
    stream.Value(loaded.shift);
    stream.Value(loaded.bitCount);
    stream.Value(loaded.readBits);
    stream.Value(loaded.readWord);
    stream.Value(loaded.address);
    stream.Value(loaded.pendingWrite);
    // address indexes words and readBits is a shift count in Clock, so values outside these ranges
    // must never reach the live object.
    if (loaded.address > 63 || loaded.readBits < -1 || loaded.readBits > 16) stream.ok = 0;
    if (!stream.ok) return;
    loaded.dirty = dirty;
    *this = loaded;
}

void Eeprom::ToFile(uint8_t (&out)[kFileBytes]) const {
    for (uint32_t i = 0; i < kWords; ++i) {
        out[2 * i] = uint8_t(words[i]);
        out[2 * i + 1] = uint8_t(words[i] >> 8);
    }
}

bool Eeprom::FromFile(const uint8_t* data, uint64_t size) {
    if (!data || size != kFileBytes) return false;
    for (uint32_t i = 0; i < kWords; ++i) words[i] = uint16_t(data[2 * i] | (data[2 * i + 1] << 8));
    return true;
}

}  // namespace quillmar
