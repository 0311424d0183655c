#include "port/run/state_file.h"

#include "core/base/files.h"

namespace port {

using quillmar::Machine;
using quillmar::StateStream;

namespace {

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Serialize(Machine& machine, StateHook hook, StateStream& stream) {
    machine.SerializeState(stream);
    if (hook) hook(&stream);
}

// The sound check compares the chip writes made since the last comparison;
// those recorded before a load belong to another time line and would only
// show a difference that is not there.
void ForgetComparedWrites(Machine& machine) {
    machine.z80Writes.clear();
    machine.driverWrites.clear();
    machine.recentWrites.clear();
    machine.lastZ80ChipWrite = machine.z80.cycles;
}

}  // namespace

void CaptureMachine(Machine& machine, StateHook hook, std::vector<uint8_t>& bytes) {
    bytes.clear();
    StateStream stream = StateStream::ForWriting(bytes);
    Serialize(machine, hook, stream);
}

bool RestoreMachine(Machine& machine, StateHook hook, std::vector<uint8_t>& bytes) {
    StateStream stream = StateStream::ForReading(bytes);
    Serialize(machine, hook, stream);
    return stream.ok;
}

void EncodeStateFile(Machine& machine, StateHook hook, std::vector<uint8_t>& bytes) {
    bytes.clear();
    StateStream stream = StateStream::ForWriting(bytes);
    uint32_t magic = kStateMagic;
    int32_t version = kStateVersion;
    stream.Value(magic);
    stream.Value(version);
    Serialize(machine, hook, stream);
}

bool DecodeStateFile(Machine& machine, StateHook hook, std::vector<uint8_t>& bytes, const std::string& name,
                     std::string& error, StateFault* fault) {
    auto fail = [&](StateFault kind, const std::string& message) {
        if (fault) *fault = kind;
        error = name + message;
        return false;
    };
    const std::string cutShort = " is cut short: the file ends before the state does";
    // The magic's bytes as the file holds them; a shorter file that begins
    // with them is a state cut short, anything else no state at all.
    for (size_t i = 0; i < 4 && i < bytes.size(); ++i)
        if (bytes[i] != uint8_t(kStateMagic >> (8 * i))) return fail(StateFault::NotAState, " is not a state file");
    if (bytes.size() < 8) return fail(StateFault::CutShort, cutShort);
    const int32_t version = int32_t(ReadLe32(bytes.data() + 4));
    if (version < kOldestStateVersion || version > kStateVersion)
        return fail(StateFault::OtherVersion,
                    " is a state of another version (" + std::to_string(version) + "); this build reads versions " +
                        std::to_string(kOldestStateVersion) + " to " + std::to_string(kStateVersion));
    // A section may fail after earlier ones were taken in: keep the board as
    // it is now, to put it back.
    std::vector<uint8_t> snapshot;
    snapshot.reserve(bytes.size());
    CaptureMachine(machine, hook, snapshot);

    StateStream stream = StateStream::ForReading(bytes, version);
    stream.position = 8;
    Serialize(machine, hook, stream);
    if (!stream.ok) {
        RestoreMachine(machine, hook, snapshot);
        return stream.ranShort ? fail(StateFault::CutShort, cutShort)
                               : fail(StateFault::Damaged,
                                      " is damaged: a part of the state is not what this build "
                                      "wrote there");
    }
    ForgetComparedWrites(machine);
    if (fault) *fault = StateFault::None;
    return true;
}

bool SaveStateFile(Machine& machine, StateHook hook, const std::string& path, std::string& error) {
    std::vector<uint8_t> bytes;
    EncodeStateFile(machine, hook, bytes);
    return quillmar::WriteFile(path, bytes.data(), bytes.size(), &error);
}

bool LoadStateFile(Machine& machine, StateHook hook, const std::string& path, std::string& error, StateFault* fault) {
    std::vector<uint8_t> bytes;
    if (!quillmar::ReadFile(path, bytes)) {
        if (fault) *fault = StateFault::Unreadable;
        error = "cannot read " + path;
        return false;
    }
    return DecodeStateFile(machine, hook, bytes, path, error, fault);
}

std::string SlotPath(const std::string& eepromPath, int32_t slot) {
    const size_t slash = eepromPath.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : eepromPath.substr(0, slash + 1);
    return folder + "state" + std::to_string(slot) + ".bin";
}

}  // namespace port
