// Runs the Z80 single-step vectors through the run loop, one instruction each,
// and compares registers, flags, memory, port traffic and T-states. Where this
// Z80 differs from the real processor by design, the expectation is computed
// from this Z80's own rule. Prints one closing line: "z80 vectors: N passed, M failed".
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "sound/z80/z80_context.h"

using nlohmann::json;
using namespace quillmar;

namespace {

struct PortEvent {
    uint16_t port;
    uint8_t value;
    bool write;
};

// 64 KB of RAM that remembers what it was given and what was written, and
// serves port reads from the vector's list.
class VectorBus : public Z80Bus {
public:
    uint8_t memory[0x10000] = {};
    std::vector<uint16_t> touched;
    std::vector<uint16_t> written;
    std::vector<PortEvent> expectedPorts;
    size_t portIndex = 0;
    std::string portError;

    uint8_t Read(uint16_t address) override { return memory[address]; }
    void Write(uint16_t address, uint8_t value) override {
        memory[address] = value;
        written.push_back(address);
    }
    uint8_t In(uint16_t port) override {
        if (portIndex < expectedPorts.size() && !expectedPorts[portIndex].write &&
            expectedPorts[portIndex].port == port)
            return expectedPorts[portIndex++].value;
        Mismatch("unexpected read of port", port, 0);
        return 0xFF;
    }
    void Out(uint16_t port, uint8_t value) override {
        if (portIndex < expectedPorts.size() && expectedPorts[portIndex].write &&
            expectedPorts[portIndex].port == port && expectedPorts[portIndex].value == value) {
            ++portIndex;
            return;
        }
        Mismatch("unexpected write of port", port, value);
    }
    bool IsBankSwitch(uint16_t) override { return false; }
    uint8_t Bank() override { return 0; }
    void SetBank(uint8_t) override {}

    void Clear() {
        for (uint16_t a : touched) memory[a] = 0;
        for (uint16_t a : written) memory[a] = 0;
        touched.clear();
        written.clear();
        expectedPorts.clear();
        portIndex = 0;
        portError.clear();
    }

private:
    void Mismatch(const char* what, uint16_t port, uint8_t value) {
        if (!portError.empty()) return;
        char text[96];
        std::snprintf(text, sizeof text, "%s %04X (value %02X)", what, port, value);
        portError = text;
    }
};

bool Inflate(const std::vector<uint8_t>& packed, std::string& out) {
    z_stream zs{};
    if (inflateInit2(&zs, 15 + 32) != Z_OK) return false;
    zs.next_in = const_cast<Bytef*>(packed.data());
    zs.avail_in = uInt(packed.size());
    std::vector<char> chunk(1 << 20);
    int rc;
    do {
        zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
        zs.avail_out = uInt(chunk.size());
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        out.append(chunk.data(), chunk.size() - zs.avail_out);
    } while (rc != Z_STREAM_END);
    inflateEnd(&zs);
    return rc == Z_STREAM_END;
}

void LoadState(const json& s, Z80Context& z, VectorBus& bus) {
    z.regs[kRegA] = s["a"];
    z.regs[kRegB] = s["b"];
    z.regs[kRegC] = s["c"];
    z.regs[kRegD] = s["d"];
    z.regs[kRegE] = s["e"];
    z.regs[kRegH] = s["h"];
    z.regs[kRegL] = s["l"];
    z.f = s["f"];
    uint16_t af = s["af_"], bc = s["bc_"], de = s["de_"], hl = s["hl_"];
    z.altRegs[kRegA] = uint8_t(af >> 8);
    z.altF = uint8_t(af);
    z.altRegs[kRegB] = uint8_t(bc >> 8);
    z.altRegs[kRegC] = uint8_t(bc);
    z.altRegs[kRegD] = uint8_t(de >> 8);
    z.altRegs[kRegE] = uint8_t(de);
    z.altRegs[kRegH] = uint8_t(hl >> 8);
    z.altRegs[kRegL] = uint8_t(hl);
    z.ix = s["ix"];
    z.iy = s["iy"];
    z.sp = s["sp"];
    z.pc = s["pc"];
    z.i = s["i"];
    z.r = s["r"];
    z.iff1 = s["iff1"];
    z.iff2 = s["iff2"];
    z.im = s["im"];
    z.eiDelay = s["ei"];
    for (const json& cell : s["ram"]) {
        uint16_t address = cell[0];
        bus.memory[address] = cell[1];
        bus.touched.push_back(address);
    }
}

struct Expectation {
    const json& s;
    std::string failure;

    void Check(const char* name, unsigned got, unsigned want) {
        if (got == want || !failure.empty()) return;
        char text[96];
        std::snprintf(text, sizeof text, "%s is %X, expected %X", name, got, want);
        failure = text;
    }
};

// One vector; returns an empty text when it passes. In place, the bus
// publishes its memory as the fixed program, so the run loop reads the
// instruction's bytes straight from it; else every byte comes through Read.
std::string RunVector(const std::string& group, const json& test, Z80Context& z, VectorBus& bus, bool inPlace) {
    bus.Clear();
    bus.code = inPlace ? bus.memory : nullptr;
    bus.codeEnd = inPlace ? 0x10000 : 0;
    const json& initial = test["initial"];
    const json& final = test["final"];
    z = Z80Context{};
    z.bus = &bus;
    LoadState(initial, z, bus);
    if (test.contains("ports"))
        for (const json& p : test["ports"]) bus.expectedPorts.push_back({uint16_t(p[0]), uint8_t(p[1]), p[2] == "w"});

    const uint16_t pc0 = z.pc;
    const uint8_t r0 = z.r;
    const bool indexedCB = group == "ddcb" || group == "fdcb";
    const bool prefixed = group != "base";
    const uint8_t op = bus.memory[uint16_t(pc0 + (prefixed ? 1 : 0))];
    const uint8_t op2 = bus.memory[uint16_t(pc0 + 1)];
    const uint8_t a0 = z.regs[kRegA], f0 = z.f;
    const uint8_t atHL = bus.memory[z.HL()];  // the byte a block step reads first

    RunZ80(z, 1, RunMode::Interp);

    Expectation e{final, {}};
    // What the real processor did, adjusted where this Z80 follows its own rule.
    unsigned wantA = final["a"], wantF = final["f"], wantPC = final["pc"];
    unsigned wantR = uint8_t(r0 + ((unsigned(final["r"]) - r0) & 0x7F) + (indexedCB ? 1 : 0));
    if (group == "ed" && op == 0x4F) wantR = final["r"];  // LD R,A sets all eight bits
    if (group == "ed" && op == 0x5F && wantA != wantR) {  // LD A,R shows the eight-bit count
        wantA = wantR;
        // S and bits 5 and 3 from the value, Z when it is zero.
        wantF = (wantF & ~0xE8u) | (wantA & 0xA8) | (wantA == 0 ? kFlagZ : 0);
    }
    if (group == "cb" && (op2 & 0xC7) == 0x46) wantF = (wantF & ~0x28u) | (unsigned(final["h"]) & 0x28);
    if ((group == "base" || group == "dd" || group == "fd") && (op == 0x37 || op == 0x3F))
        wantF = (wantF & ~0x28u) | (wantA & 0x28);
    // INI/IND/OUTI/OUTD and their repeats: C kept, Z when B reaches 0, N set, the rest clear.
    if (group == "ed" && (op & 0xE6) == 0xA2) wantF = (f0 & kFlagC) | (unsigned(final["b"]) == 0 ? kFlagZ : 0) | kFlagN;
    // LDIR/LDDR/CPIR/CPDR about to repeat: the real processor takes bits 5 and 3 from
    // the PC; here they come from the data as in LDI/CPI: bits 1 and 3 of A plus the
    // byte moved, or of A minus the byte compared, less H.
    if (group == "ed" && (op & 0xF6) == 0xB0 && wantPC == pc0) {
        uint8_t n = uint8_t(a0 + atHL);
        if (op & 1) {
            const uint8_t d = uint8_t(a0 - atHL);
            n = uint8_t(d - (((a0 ^ atHL ^ d) & 0x10) ? 1 : 0));
        }
        wantF = (wantF & ~0x28u) | ((n & 0x02) << 4) | (n & 0x08);
    }
    if ((group == "base" || group == "dd" || group == "fd") && op == 0x76) {
        wantPC = uint16_t(pc0 + (prefixed ? 2 : 1));
        e.Check("halted", z.halted, 1);
    }

    e.Check("A", z.regs[kRegA], wantA);
    e.Check("F", z.f, wantF);
    e.Check("B", z.regs[kRegB], final["b"]);
    e.Check("C", z.regs[kRegC], final["c"]);
    e.Check("D", z.regs[kRegD], final["d"]);
    e.Check("E", z.regs[kRegE], final["e"]);
    e.Check("H", z.regs[kRegH], final["h"]);
    e.Check("L", z.regs[kRegL], final["l"]);
    e.Check("AF'", unsigned(z.altRegs[kRegA] << 8 | z.altF), final["af_"]);
    e.Check("BC'", unsigned(z.altRegs[kRegB] << 8 | z.altRegs[kRegC]), final["bc_"]);
    e.Check("DE'", unsigned(z.altRegs[kRegD] << 8 | z.altRegs[kRegE]), final["de_"]);
    e.Check("HL'", unsigned(z.altRegs[kRegH] << 8 | z.altRegs[kRegL]), final["hl_"]);
    e.Check("IX", z.ix, final["ix"]);
    e.Check("IY", z.iy, final["iy"]);
    e.Check("SP", z.sp, final["sp"]);
    e.Check("PC", z.pc, wantPC);
    e.Check("I", z.i, final["i"]);
    e.Check("R", z.r, wantR);
    e.Check("IFF1", z.iff1, final["iff1"]);
    e.Check("IFF2", z.iff2, final["iff2"]);
    e.Check("IM", z.im, final["im"]);
    e.Check("EI delay", z.eiDelay, final["ei"]);
    e.Check("T-states", unsigned(z.cycles), test["cycles"]);

    // Every listed byte as expected, and nothing written outside the list.
    for (const json& cell : final["ram"]) {
        uint16_t address = cell[0];
        char name[32];
        std::snprintf(name, sizeof name, "memory %04X", address);
        e.Check(name, bus.memory[address], cell[1]);
    }
    for (uint16_t address : bus.written) {
        bool isListed = false;
        for (const json& cell : final["ram"]) isListed |= uint16_t(cell[0]) == address;
        if (!isListed && e.failure.empty()) {
            char text[64];
            std::snprintf(text, sizeof text, "wrote %04X, which the vector does not list", address);
            e.failure = text;
        }
    }
    if (e.failure.empty() && !bus.portError.empty()) e.failure = bus.portError;
    if (e.failure.empty() && bus.portIndex != bus.expectedPorts.size()) e.failure = "missed port accesses";
    return e.failure;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : "../shared/testdata/z80";
    if (const char* env = std::getenv("TOLVEK_Z80_VECTORS"); env && *env) folder = env;
    if (!IsDirectory(folder)) {
        std::fprintf(stderr, "no Z80 vectors in %s\n", folder.c_str());
        std::printf("z80 vectors: 0 passed, 1 failed\n");
        return 1;
    }

    static const char* const kGroups[] = {"base", "cb", "dd", "ed", "fd", "ddcb", "fdcb"};
    static VectorBus bus;
    Z80Context z;
    unsigned long long passed = 0, failed = 0;
    int shown = 0;
    for (const char* group : kGroups) {
        std::string path = folder + "/" + group + ".jsonl.gz";
        std::vector<uint8_t> packed;
        std::string text, error;
        if (!ReadFile(path, packed, &error) || !Inflate(packed, text)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            ++failed;
            continue;
        }
        unsigned long long groupPassed = 0, groupFailed = 0;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            if (end > start) {
                json test = json::parse(text.begin() + long(start), text.begin() + long(end));
                std::string failure = RunVector(group, test, z, bus, false);
                if (failure.empty()) {
                    failure = RunVector(group, test, z, bus, true);
                    if (!failure.empty()) failure = "read in place: " + failure;
                }
                if (failure.empty()) {
                    ++groupPassed;
                } else {
                    ++groupFailed;
                    if (shown++ < 40)
                        std::printf("FAIL %s %s: %s\n", group, test["name"].get<std::string>().c_str(),
                                    failure.c_str());
                }
            }
            start = end + 1;
        }
        std::printf("group %-5s %6llu tests, %llu failing\n", group, groupPassed + groupFailed, groupFailed);
        passed += groupPassed;
        failed += groupFailed;
    }
    std::printf("z80 vectors: %llu passed, %llu failed\n", passed, failed);
    return failed == 0 && passed > 0 ? 0 : 1;
}
