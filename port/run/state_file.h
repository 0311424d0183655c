#pragma once
// State files: the magic "5XVR", the version, then the board's own sections
// and whatever the feature registry's serialize hook adds. Loading checks the
// header before anything changes and puts the board back as it was when a
// section fails, so a bad file never disturbs a running game.
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/state_stream.h"
#include "core/machine/machine.h"

namespace port {

inline constexpr uint32_t kStateMagic = 0x52565835;  // "5XVR" in the file
inline constexpr int32_t kStateVersion = 7;
inline constexpr int32_t kOldestStateVersion = 5;

// The registry's serialize hook, run right after the board's sections.
using StateHook = void (*)(quillmar::StateStream*);

// The whole board (and the hook's data) in the current form, without a header;
// run-ahead and the load's own snapshot use it. `bytes` is emptied first.
void CaptureMachine(quillmar::Machine& machine, StateHook hook, std::vector<uint8_t>& bytes);
// Reads back what CaptureMachine wrote; false when the stream ran short.
bool RestoreMachine(quillmar::Machine& machine, StateHook hook, std::vector<uint8_t>& bytes);

// A whole state file's bytes, header included.
void EncodeStateFile(quillmar::Machine& machine, StateHook hook, std::vector<uint8_t>& bytes);

// Why a state could not be loaded.
enum class StateFault { None, Unreadable, NotAState, OtherVersion, CutShort, Damaged };

// Loads a state file's bytes. False with a message naming the file and the
// fault when it is not a state, a state of a version this build does not
// read, cut short or damaged; the board is then as before.
bool DecodeStateFile(quillmar::Machine& machine, StateHook hook, std::vector<uint8_t>& bytes, const std::string& name,
                     std::string& error, StateFault* fault = nullptr);

bool SaveStateFile(quillmar::Machine& machine, StateHook hook, const std::string& path, std::string& error);
// "cannot read <path>" when the file cannot be read; else as DecodeStateFile.
bool LoadStateFile(quillmar::Machine& machine, StateHook hook, const std::string& path, std::string& error,
                   StateFault* fault = nullptr);

// The slot's file beside the EEPROM file: the `--eeprom` text up to its last
// "/", then "state<slot>.bin".
std::string SlotPath(const std::string& eepromPath, int32_t slot);

}  // namespace port
