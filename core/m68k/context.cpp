// Status register, exceptions, interrupts and reset of the 68000 context.
#include <cstdio>

#include "core/m68k/m68k_access.h"
#include "core/m68k/m68k_context.h"

namespace quillmar {

// Supervisor mode with interrupt mask 7 and all else clear gives 0x2700.
uint16_t M68KContext::StatusRegister() const {
    return uint16_t((trace << 15) | (supervisor << 13) | (interruptMask << 8) | (flagX << 4) | (flagN << 3) |
                    (flagZ << 2) | (flagV << 1) | flagC);
}

// A7 is the stack pointer of the current mode and otherSp that of the other, so the two trade
// places only when the S bit changes. Writing supervisor directly skips the exchange.
void M68KContext::SetSR(uint16_t sr) {
    flagC = sr & 1;
    flagV = (sr >> 1) & 1;
    flagZ = (sr >> 2) & 1;
    flagN = (sr >> 3) & 1;
    flagX = (sr >> 4) & 1;
    interruptMask = (sr >> 8) & 7;
    trace = (sr >> 15) & 1;
    const uint8_t s = (sr >> 13) & 1;
    if (s != supervisor) {
        const uint32_t t = a[7];
        a[7] = otherSp;
        otherSp = t;
        supervisor = s;
    }
}

// The SR is read before anything changes, so the frame holds the interrupted mode, trace bit and
// mask. The switch to supervisor mode comes before the pushes, which puts the frame on that stack.
// With A7 at 0x1000 the PC goes to 0xFFC and the SR to 0xFFA, the order ReturnFromException pops.
// A negative level leaves the mask alone.
void M68KContext::Exception(uint32_t vector, uint32_t returnPc, int32_t level) {
    const uint16_t sr = StatusRegister();
    if (!supervisor) {
        const uint32_t t = a[7];
        a[7] = otherSp;
        otherSp = t;
        supervisor = 1;
    }
    trace = 0;
    if (level >= 0) interruptMask = uint8_t(level);
    a[7] -= 4;
    WriteWatched(a[7], SizeLong, returnPc);
    a[7] -= 2;
    WriteWatched(a[7], SizeWord, sr);
    const uint32_t at = vector * 4;
    ChargeWait(at);
    ChargeWait(at + 2);
    const uint32_t high = bus->Read16(at & 0xFFFFFE);
    pc = ((high << 16) | bus->Read16((at + 2) & 0xFFFFFE)) & kPcMask;
    pcChanged = 1;
}

// The pops come before SetSR: when the popped SR leaves supervisor mode, the
// stack pointer set aside is the one above the frame.
void M68KContext::ReturnFromException() {
    const uint16_t sr = PopWord();
    pc = PopLong() & kPcMask;
    SetSR(sr & kSrImplemented);
}

bool M68KContext::TakeInterrupt() {
    const uint8_t level = pendingLevel;
    // With mask 3, level 3 is refused and level 4 taken; level 7 ignores the mask. Level 0 is
    // above no mask, so it means nothing is pending.
    if (!(level == 7 || level > interruptMask)) return false;
    stopped = 0;
    Exception(24 + level, pc, level);
    bus->AcknowledgeInterrupt(level);
    ChargeWaitAlways(3);
    return true;
}

void M68KContext::Reset() {
    for (uint32_t& r : d) r = 0;
    for (uint32_t& r : a) r = 0;
    pendingLevel = 0;
    // The reset vectors come from program space, unlike every other vector.
    ChargeWaitAlways(2);
    const uint32_t ssp = (uint32_t(bus->Fetch16(0)) << 16) | bus->Fetch16(2);
    otherSp = 0;
    a[7] = ssp;
    ChargeWaitAlways(2);
    pc = ((uint32_t(bus->Fetch16(4)) << 16) | bus->Fetch16(6)) & kPcMask;
    flagC = flagV = flagZ = flagN = flagX = 0;
    callDepth = 0;
    // Set directly, not through SetSR, whose exchange could replace the A7 just loaded with the
    // zeroed otherSp.
    supervisor = 1;
    trace = 0;
    interruptMask = 7;
    stopped = 0;
}

void M68KContext::ReachMemoryInPlace(bool on) {
    ramInPlaceFrom = on && workRam ? kWorkRamBase : kNoRamInPlace;
    // Even, so that a word below it is whole in the images.
    programInPlaceBelow = on && programRom && opcodes ? programSize & ~1u : 0;
}

ReportBudgets& M68KReportBudgets() {
    static ReportBudgets budgets;
    return budgets;
}

void ReportWatchedWrite(M68KContext& cpu, uint32_t address, SizeIndex size, uint32_t value) {
    int& budget = M68KReportBudgets().watch;
    const uint32_t a24 = address & 0xFFFFFF;
    const uint32_t n = SizeBytes[size];
    // The low bound is compared with the write's end, so a long at 0xFF0FFE is reported for a
    // watch starting at 0xFF1000, while one at 0xFF0FFC is not. watchHigh itself is still watched.
    if (budget <= 0 || a24 + n <= cpu.watchLow || a24 > cpu.watchHigh) return;
    --budget;
    std::fprintf(stderr, "watch: %06X writes %0*X to %06X (cycle %llu)\n", cpu.instructionPc, int(2 * n),
                 value & SizeMask[size], a24, static_cast<unsigned long long>(cpu.cycles));
}

}  // namespace quillmar
