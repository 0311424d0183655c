#pragma once
// The 68000 bus of the tests and benchmarks: a flat 16 MB board whose work RAM
// is the part from 0xFF0000. Opcode fetches read the data image unless a test
// gives program space an image of its own, so that an access made in the wrong
// space reads the wrong value. A test can raise an interrupt at an exact opcode
// fetch, and note every write to undo them all at once: with either hook set,
// every access goes through the bus, work RAM and the program included.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/base/files.h"
#include "core/m68k/m68k_interpreter.h"

namespace m68ktest {

class TestBus final : public quillmar::M68KBus {
public:
    static constexpr uint32_t kSize = 1u << 24;
    static constexpr uint32_t kWorkRam = 0xFF0000, kWorkRamSize = 0x10000;
    // The part from 0 that Attach lets the fast paths read as program ROM.
    static constexpr uint32_t kProgramSize = 0x100000;

    std::vector<uint8_t> data = std::vector<uint8_t>(kSize, 0);
    std::vector<uint8_t> program;  // empty: program space is the data image
    quillmar::M68KContext* cpu = nullptr;
    int acknowledged = 0;
    int lastAcknowledgedLevel = -1;
    std::vector<uint32_t> written;  // with NoteWrites, every write's address, for Clear

    void SplitSpaces() { program.assign(kSize, 0); }

    // The opcode fetch at `address` makes pendingLevel `level`.
    void RaiseAt(uint32_t address, uint8_t level = 7) {
        raiseAt_ = address;
        raiseLevel_ = level;
        KeepAccessesOnTheBus();
    }
    void NoteWrites() {
        noteWrites_ = true;
        KeepAccessesOnTheBus();
    }

    // Loads the program at 0 over cleared memory, points the context here with
    // the board's direct views of program ROM and work RAM, and resets it.
    // Without hooks the interpreter reads and writes those views in place.
    void Attach(quillmar::M68KContext& context, const std::vector<uint8_t>& image) {
        data.assign(kSize, 0);
        std::copy_n(image.begin(), std::min<size_t>(image.size(), kProgramSize), data.begin());
        cpu = &context;
        context.bus = this;
        context.workRam = data.data() + kWorkRam;
        context.programRom = data.data();
        context.opcodes = program.empty() ? data.data() : program.data();
        context.programSize = kProgramSize;
        context.ReachMemoryInPlace(raiseAt_ == kNoFetch && !noteWrites_);
        context.Reset();
    }

    // Attach with the program read from a file; false when it cannot be read
    // or holds no reset vectors.
    bool AttachFile(quillmar::M68KContext& context, const char* path) {
        std::vector<uint8_t> image;
        if (!quillmar::ReadFile(path, image) || image.size() < 8) return false;
        Attach(context, image);
        return true;
    }

    uint8_t Read8(uint32_t address) override { return data[address & 0xFFFFFF]; }
    uint16_t Read16(uint32_t address) override { return DataWord(address); }
    void Write8(uint32_t address, uint8_t value) override {
        address &= 0xFFFFFF;
        if (noteWrites_) written.push_back(address);
        data[address] = value;
    }
    void Write16(uint32_t address, uint16_t value) override {
        Write8(address, uint8_t(value >> 8));
        Write8(address + 1, uint8_t(value));
    }
    uint16_t Fetch16(uint32_t address) override {
        if (address == raiseAt_ && cpu) {
            cpu->pendingLevel = raiseLevel_;
            raiseAt_ = kNoFetch;
        }
        return Word(program.empty() ? data : program, address);
    }
    // Like the board: taking an interrupt clears every pending source.
    void AcknowledgeInterrupt(uint8_t level) override {
        ++acknowledged;
        lastAcknowledgedLevel = level;
        if (cpu) cpu->pendingLevel = 0;
    }

    // Zeroes every byte written since noteWrites was set or the last Clear.
    void Clear() {
        for (uint32_t address : written) data[address] = 0;
        written.clear();
    }

    static uint16_t Word(const std::vector<uint8_t>& image, uint32_t address) {
        return uint16_t((image[address & 0xFFFFFF] << 8) | image[(address + 1) & 0xFFFFFF]);
    }
    static void PutWord(std::vector<uint8_t>& image, uint32_t address, uint16_t value) {
        image[address & 0xFFFFFF] = uint8_t(value >> 8);
        image[(address + 1) & 0xFFFFFF] = uint8_t(value);
    }
    static void PutLong(std::vector<uint8_t>& image, uint32_t address, uint32_t value) {
        PutWord(image, address, uint16_t(value >> 16));
        PutWord(image, address + 2, uint16_t(value));
    }
    uint16_t DataWord(uint32_t address) const { return Word(data, address); }
    uint32_t DataLong(uint32_t address) const { return (uint32_t(DataWord(address)) << 16) | DataWord(address + 2); }
    std::vector<uint8_t> WorkRam() const { return {data.begin() + kWorkRam, data.begin() + kWorkRam + kWorkRamSize}; }

private:
    static constexpr uint32_t kNoFetch = 0xFFFFFFFF;
    uint32_t raiseAt_ = kNoFetch;
    uint8_t raiseLevel_ = 7;
    bool noteWrites_ = false;

    void KeepAccessesOnTheBus() {
        if (cpu) cpu->ReachMemoryInPlace(false);
    }
};

// A context on a test bus with two spaces: supervisor mode, mask 7, stack in
// "work RAM".
struct TestCpu {
    TestBus bus;
    quillmar::M68KContext cpu;

    TestCpu() {
        bus.SplitSpaces();
        bus.cpu = &cpu;
        cpu.bus = &bus;
        cpu.supervisor = 1;
        cpu.interruptMask = 7;
        cpu.a[7] = 0xFF8000;
        cpu.otherSp = 0xFF4000;
        // Distinct handlers for every vector, in the data image.
        for (uint32_t v = 0; v < 256; ++v) TestBus::PutLong(bus.data, v * 4, 0x100000 + v * 0x10);
    }
    // Instruction words go to program space only.
    void Code(uint32_t at, std::initializer_list<uint16_t> words) {
        for (uint16_t w : words) {
            TestBus::PutWord(bus.program, at, w);
            at += 2;
        }
    }
    // Any opcode at `at`, its extension words kAnyExtension, from a state whose
    // every access stays away from the vectors: data registers 0, address
    // registers in work RAM, both stacks there too, supervisor mode, not stopped.
    static constexpr uint16_t kAnyExtension = 0x4000;
    void AnyOpcodeAt(uint32_t at, uint16_t op, uint16_t sr) {
        Code(at, {op, kAnyExtension, kAnyExtension, kAnyExtension, kAnyExtension});
        for (int i = 0; i < 8; ++i) {
            cpu.d[i] = 0;
            cpu.a[i] = 0xFF1000;
        }
        cpu.a[7] = 0xFF8000;
        cpu.otherSp = 0xFF4000;
        cpu.supervisor = 1;
        cpu.stopped = 0;
        cpu.SetSR(sr);
    }
    uint32_t Run(uint32_t at) { return quillmar::InterpretOne(&cpu, at); }
    static uint32_t Handler(uint32_t vector) { return 0x100000 + vector * 0x10; }
};

}  // namespace m68ktest
