/*
 * Turns the options into a board ready for its first frame. The order matters: the ROM set comes
 * before the machine built on it, the feature values before the code that asks for them, and the
 * CPU mode before the sound mode whose default depends on it. A step that cannot go on leaves one
 * message in error and returns false, which skips everything after it. An empty CPU or sound
 * option is replaced by the name of the mode chosen.
 */
#include "port/run/port.h"

#include <cstdio>

#include "core/base/files.h"
#include "core/hooks/rewrites.h"
#include "core/romset/rom_loader.h"
#include "generated/translation_tables.h"
#include "port/run/eeprom_file.h"
#include "port/settings/feature_values.h"
#include "port/settings/front_features.h"
#include "port/settings/game_profile.h"
#include "port/settings/ini_file.h"
#include "port/settings/settings_file.h"
#include "port/settings/training_features.h"

namespace port {

namespace {

// An unknown name leaves mode unset, so the caller may use it only after true.
bool RunModeFromName(const std::string& name, quillmar::RunMode& mode) {
    if (name == "interp") {
        mode = quillmar::RunMode::Interp;
    } else if (name == "blocks") {
        mode = quillmar::RunMode::Blocks;
    } else if (name == "native") {
        mode = quillmar::RunMode::Native;
    } else if (name == "check") {
        mode = quillmar::RunMode::Check;
    } else {
        return false;
    }
    return true;
}

}  // namespace

Port::~Port() = default;

bool Port::Prepare(std::string& error) {
    const quillmar::SetProfile& profile = GameProfile();
    if (profile.placeholderLists) {
        error = kCannotLoadOwnSet;
        return false;
    }
    if (options.rom.empty()) {
        error = "--rom names no ROM set (--rom PATH: the set's folder or its zip)";
        return false;
    }
    // Done before the default CPU mode is chosen below, which asks whether translated code is
    // there.
    if (profile.translation) quillmar::SetActiveTranslation(*profile.translation);
    quillmar::RomManifest manifest = quillmar::ManifestFromProfile(profile);
    if (!quillmar::LoadRomSet(options.rom, manifest, romSet, error)) return false;

    machine = std::make_unique<quillmar::Machine>(romSet, profile.soundProgramId);
    quillmar::Machine& m = *machine;
    // Zero or a negative speed counts as 1.
    m.cpuSpeed = options.cpuSpeed > 0 ? options.cpuSpeed : 1;

    // Never taken for settings, never written: someone else's file.
    if (!options.settings.empty()) {
        error = IniFileFault(options.settings);
        if (!error.empty()) return false;
    }

    SetWorkRam(m.workRam.data());
    RegisterTrainingFeatures();
    RegisterFrontFeatures();
    // The values are loaded after both registrations and before the first question about one, the
    // custom_soundtrack check just below.
    LoadFeatureValues(options.settings, options.features);
    if (!options.soundtrack.empty() && RawFeatureValue("custom_soundtrack") == 0)
        std::fprintf(stderr,
                     "--soundtrack: the custom soundtrack is off (--features custom_soundtrack, or the "
                     "menu's Music page, switches it on)\n");

    // Translated code for either processor is enough to make native the default; with neither it
    // is interp.
    if (options.cpu.empty())
        options.cpu = (quillmar::HasTranslatedM68K() || quillmar::HasTranslatedZ80()) ? "native" : "interp";
    quillmar::RunMode mode;
    if (!RunModeFromName(options.cpu, mode)) {
        error = "--cpu: native, blocks, interp or check";
        return false;
    }
    m.cpuMode = mode;
    m.z80Mode = mode;

    const bool hasDriver = m.driver != nullptr;
    // The driver is the default only for a native run that records no entries. With --cpu interp,
    // for example, an empty --sound becomes z80 even when there is a driver.
    if (options.sound.empty())
        options.sound = (hasDriver && options.cpu == "native" && options.recordEntries.empty()) ? "driver" : "z80";
    const char* noDriver = "--sound: this game's sound program is not one there is a driver for";
    if (options.sound == "z80") {
        m.soundMode = quillmar::SoundMode::Z80;
    } else if (options.sound == "driver" || options.sound == "check") {
        // The check mode needs the driver as much as the driver mode does, so both are refused
        // without one.
        if (!hasDriver) {
            error = noDriver;
            return false;
        }
        m.soundMode = options.sound == "driver" ? quillmar::SoundMode::Driver : quillmar::SoundMode::Check;
    } else {
        error = hasDriver ? "--sound: driver, z80 or check" : noDriver;
        return false;
    }

    const bool recordEntries = !options.recordEntries.empty();
    m.z80.recordEntries = recordEntries;
    quillmar::SetRewriteMode(options.checkRewrites != 0, options.noRewrites != 0);
    quillmar::SetRewritePermission(quillmar::FeatureRegistry::Instance().rewriteAllowed);
    m.m68k.watchLow = options.watchLow;
    m.m68k.watchHigh = options.watchHigh;
    m.m68k.recordEntries = recordEntries;

    // A missing file, or one that is not an EEPROM file or cannot be read, leaves the power-on contents.
    if (!options.eeprom.empty()) eepromUnread = LoadEepromFile(options.eeprom, m.eeprom) == EepromLoad::Unread;

    // Unlike the EEPROM file, a movie that cannot be read stops the run.
    if (!options.movie.empty() && !ReadMovie(movie, options.movie)) {
        error = "cannot read the movie " + options.movie;
        return false;
    }

    // Comes after the option checks, so a run they refuse has not opened or checked any output.
    if (!StartOutputs(error)) return false;

    // The product wraps at 64 bits, which spreads neighbouring seeds far apart; the addend keeps
    // seed 0 from giving a zero state.
    autoState = options.autoSeed * 0x9E3779B97F4A7C15ull + 0x01234567ull;

    const FeatureRegistry& registry = FeatureRegistry::Instance();
    if (registry.songCount != 0)
        m.music.BuildSongTable(romSet.z80.data(), romSet.z80.size(), registry.songTableOffset, registry.songCount);
    // Both calls need the machine and the loaded feature values, and bring the board in line with
    // them before the first frame.
    UpdateSoundtrack();
    ApplyArcadeTiming();
    return true;
}

// The machine's flag and the 68000's wait states come from the same value, so they cannot
// disagree.
void Port::ApplyArcadeTiming() {
    const uint8_t arcade = FeatureEnabled("arcade_timing") ? 1 : 0;
    machine->arcadeTiming = arcade;
    machine->m68k.waitStates = arcade;
}

}  // namespace port
