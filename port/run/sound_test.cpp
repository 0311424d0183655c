/*
 * Two tests, each stepped once per board frame, that put commands into the RAM shared with the
 * sound program. The sound test first fills free song table entries of the program image with
 * made-up items, then posts random commands; the music test posts the listed songs in turn and
 * prints how long each was heard. Both post only when the sound side is ready and the slot is
 * free, and both keep their progress in the caller's variables. The random data depends on the
 * order of the draws, so one draw added, dropped or moved changes all that follows for the same
 * seed.
 */
#include "port/run/sound_test.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/machine/board_timing.h"
#include "sound/driver/known_sound_program.h"
#include "sound/driver/shared_ram.h"

namespace port {

using quillmar::Machine;

namespace {

constexpr uint32_t kFirstFreeByte = 0x30000;
constexpr int kItems = 150;
constexpr uint64_t kSoundTestFirstFrame = 400;
constexpr uint64_t kMusicTestFirstFrame = 600;
constexpr double kBoardFramesPerSecond = quillmar::kFramesPerSecond;

// The last condition keeps a new command from overwriting one that still waits in the slot.
bool SoundSideReady(const Machine& m) {
    using namespace quillmar::shared_ram;
    return m.sharedRam[kCommandsOpen] == kCommandsOpenValue && m.sharedRam[kHandshake] == kHandshakeAnswer &&
           m.sharedRam[kSlotEnd] == kSlotFree;
}

using Bytes = std::vector<uint8_t>;

// The first byte lies in 0x80 to 0xBF, the second in 36 to 83 (164 to 211 when tied) and the last
// in 1 to 60. The two optional bytes each have a draw of their own, so a note takes four to six
// bytes.
void AppendTestNote(TestDraws& r, Bytes& out, bool tied) {
    out.push_back(uint8_t(0x80 | (r.Next() & 0x3F)));
    out.push_back(uint8_t(r.Next() % 48 + 36 + (tied ? 0x80 : 0)));
    if (r.Next() % 4 == 0) out.push_back(uint8_t(0x81 + r.Next() % 3));
    out.push_back(uint8_t(r.Next() & 0x7F));
    if (r.Next() % 5 == 0) out.push_back(0x01);
    out.push_back(uint8_t(r.Next() % 60 + 1));
}

// A block opened by `op` with a two-byte length; Close fills in the bytes
// written after the length field.
size_t OpenBlock(Bytes& out, uint8_t op) {
    out.push_back(op);
    out.push_back(0);
    out.push_back(0);
    return out.size();
}

// The length counts the body only, high byte first: 300 bytes are stored as 01 2C. Between
// OpenBlock and this call the buffer may only be appended to.
void CloseBlock(Bytes& out, size_t bodyStart) {
    const size_t length = out.size() - bodyStart;
    out[bodyStart - 2] = uint8_t(length >> 8);
    out[bodyStart - 1] = uint8_t(length);
}

// Makes one stream of operation bytes and operands: a run of settings, then notes both loose and
// inside three blocks, then a fixed two-byte end. The music flag adds one more setting and its
// draw, so the same state gives different bytes for the two kinds.
Bytes MakeTestSong(TestDraws& r, bool music) {
    Bytes out;
    auto low = [&] { return uint8_t(r.Next()); };
    auto seven = [&] { return uint8_t(r.Next() & 0x7F); };
    out.insert(out.end(), {0xC1, 0x01, low(), 0xC2, 0x00, 0xC4});
    out.push_back(uint8_t(r.Next() % 60));
    out.push_back(0xC6);
    out.push_back(uint8_t(0x40 | (r.Next() & 0x3F)));
    out.push_back(0xC8);
    out.push_back(uint8_t(0x40 | (r.Next() & 0x3F)));
    // A value listed twice is written twice, each time with a fresh operand.
    for (uint8_t op : {0xDE, 0xDF, 0xDF, 0xDC, 0xDD, 0xDD, 0xC3}) {
        out.push_back(op);
        out.push_back(low());
    }
    for (uint8_t op : {0xE1, 0xC5, 0xE2}) {
        out.push_back(op);
        out.push_back(seven());
    }
    out.push_back(0xE0);
    out.push_back(uint8_t(r.Next() & 1));
    out.push_back(0xE3);
    out.push_back(uint8_t(r.Next() % 48));
    for (uint8_t op : {0xC9, 0xE6}) {
        out.push_back(op);
        out.push_back(seven());
    }
    if (music) {
        out.push_back(0xC7);
        out.push_back(seven());
    }
    out.insert(out.end(), {0xC0, 0xD3});
    AppendTestNote(r, out, false);

    size_t body = OpenBlock(out, 0xDB);
    AppendTestNote(r, out, true);
    AppendTestNote(r, out, false);
    out.push_back(0xD7);
    // A draw of 0 is replaced by 2, so the operand is 1, 2 or 3 and 2 comes up about half the
    // time.
    const uint8_t times = uint8_t(r.Next() & 3);
    out.push_back(times ? times : 2);
    CloseBlock(out, body);

    body = OpenBlock(out, 0xCD);
    out.push_back(0xCB);
    AppendTestNote(r, out, false);
    out.push_back(0xCA);
    CloseBlock(out, body);

    AppendTestNote(r, out, false);

    body = OpenBlock(out, 0xCC);
    AppendTestNote(r, out, false);
    CloseBlock(out, body);

    out.insert(out.end(), {0xCB, 0xFF});
    return out;
}

// The item starts with 33 bytes: one leading byte, 0 for music and 1 to 48 otherwise, and sixteen
// two-byte offsets. About one offset in four is filled; the others stay 0.
Bytes MakeSequence(TestDraws& r, bool music) {
    Bytes item(33, 0);
    if (!music) item[0] = uint8_t(r.Next() % 48 + 1);
    for (int t = 0; t < 16; ++t) {
        if (r.Next() % 4 != 0) continue;
        // Taken before the insert, because the present size is where the song will begin, counted
        // from the item's start. The first song made is at 33, stored as 00 21.
        item[1 + 2 * t] = uint8_t(item.size() >> 8);
        item[2 + 2 * t] = uint8_t(item.size());
        const Bytes song = MakeTestSong(r, music);
        item.insert(item.end(), song.begin(), song.end());
    }
    return item;
}

Bytes MakeVoiceEffect(TestDraws& r) {
    Bytes item(11, 0);
    // Drawn first though only byte 7 uses it; moving it down would change every byte of the item
    // for the same seed.
    const uint32_t x = r.Next();
    item[0] = uint8_t(0x80 | (r.Next() & 0x0F));
    // Held in a variable because C++ does not fix which side of the | below is evaluated first;
    // two draws in that expression could come out in either order.
    const uint32_t r1 = r.Next();
    item[1] = uint8_t((r1 & 0x1F) | (r.Next() % 6 == 0 ? 0x80 : 0));
    item[3] = uint8_t(r.Next() % 120 + 1);
    item[5] = uint8_t(r.Next() % 100);
    item[6] = uint8_t(r.Next() & 0x7F);
    item[7] = (x & 1) ? uint8_t(0x80 | (r.Next() & 1)) : 0;
    item[8] = uint8_t(r.Next() % 60);
    item[9] = uint8_t(r.Next() % 48 + 0x30);
    item[10] = uint8_t(r.Next());
    return item;
}

Bytes MakeAdpcmSound(TestDraws& r) {
    Bytes item(5, 0);
    item[0] = uint8_t(0x90 + r.Next() % 3);
    // Drawn ahead of the next line for the same reason as in MakeVoiceEffect.
    const uint32_t r1 = r.Next();
    item[1] = uint8_t((r1 & 0x1F) | (r.Next() % 4 == 0 ? 0x80 : 0));
    item[2] = uint8_t(r.Next() & 0x7F);
    item[4] = uint8_t(r.Next() % 60);
    return item;
}

// Where the made-up items go: the song table's entries in order, the data
// from kFirstFreeByte upward. Once an item finds no entry, none is placed.
struct Placer {
    // A reference, so placing an item changes the caller's image.
    Bytes& rom;
    uint32_t table = 0;
    uint32_t count = 0;
    uint32_t entry = 0;
    uint64_t freeAt = kFirstFreeByte;

    void Place(const Bytes& item) {
        // The search goes on from the last entry used. An item too long for the space left fails
        // at every entry and drives entry to count, which is why shorter items after it are not
        // placed either.
        for (; entry < count; ++entry) {
            uint8_t* e = &rom[table + 5 + 4 * entry];
            // An entry is free when its three address bytes are all 0; the fourth byte is neither
            // tested nor changed.
            if (e[0] || e[1] || e[2] || freeAt + item.size() > rom.size()) continue;
            // The address is stored high byte first, so the first item placed gets 03 00 00.
            e[0] = uint8_t(freeAt >> 16);
            e[1] = uint8_t(freeAt >> 8);
            e[2] = uint8_t(freeAt);
            std::copy(item.begin(), item.end(), rom.begin() + ptrdiff_t(freeAt));
            freeAt += item.size();
            ++entry;
            return;
        }
    }
};

// Low byte first, unlike the song table's count and addresses: 34 12 reads as 0x1234.
uint32_t Le16(const Bytes& rom, uint32_t at) { return uint32_t(rom[at]) | uint32_t(rom[at + 1]) << 8; }

// Every place the test reads or writes outside its own data lies in the image.
bool TablesFit(const Bytes& rom) {
    const uint64_t size = rom.size();
    if (size < quillmar::known_sound::kBankTable + 2) return false;
    const uint64_t table = Le16(rom, quillmar::known_sound::kSongTablePointer);
    if (table + 2 > size) return false;
    const uint64_t count = uint64_t(rom[table]) << 8 | rom[table + 1];
    if (table + 5 + 4 * count > size) return false;
    const uint64_t instruments = Le16(rom, quillmar::known_sound::kBankTable);
    // The highest byte BuildTestData touches here is at k = 9, instruments + 0x191 + 72; the + 1
    // turns that offset into a size.
    return instruments + 0x191 + 8 * 9 + 1 <= size;
}

// Call only after TablesFit has returned true, since the table accesses here are not checked
// again.
void BuildTestData(Bytes& rom, TestDraws& r) {
    const uint32_t table = Le16(rom, quillmar::known_sound::kSongTablePointer);
    const uint32_t instruments = Le16(rom, quillmar::known_sound::kBankTable);
    for (uint32_t k = 0; k < 10; ++k) {
        // One byte of each 8-byte step is cleared, while the other only gains its top bit and
        // keeps the lower seven.
        rom[instruments + 0x145 + 8 * k] = 0;
        rom[instruments + 0x191 + 8 * k] |= 0x80;
    }
    Placer placer{rom, table, uint32_t(rom[table]) << 8 | rom[table + 1]};
    for (int i = 0; i < kItems; ++i) {
        // Two items in five are voice effects. Kind 4 takes a further draw and is music about one
        // time in three. Items are made, and their draws used up, even when no entry is left for
        // them.
        const uint32_t kind = r.Next() % 5;
        if (kind <= 1)
            placer.Place(MakeVoiceEffect(r));
        else if (kind == 2)
            placer.Place(MakeAdpcmSound(r));
        else if (kind == 3)
            placer.Place(MakeSequence(r, false));
        else
            placer.Place(MakeSequence(r, r.Next() % 3 == 0));
    }
}

// About 5 commands in 16 are specials that start with 0xFF; the others carry count as their
// number, high byte first. Only those advance count, which wraps from 65535 to 0.
void PostCommand(Machine& m, TestDraws& r, uint16_t& count) {
    // Values listed twice are drawn twice as often; 10 and 11 do not occur.
    static const uint8_t kSpecials[19] = {0, 1, 2, 2, 3, 4, 5, 6, 7, 6, 7, 8, 9, 12, 13, 12, 13, 8, 9};
    uint8_t c[15] = {};
    if ((r.Next() & 0x0F) >= 11) {
        c[0] = 0xFF;
        c[1] = kSpecials[r.Next() % 19];
        c[2] = uint8_t(r.Next());
        c[3] = (r.Next() % 2 == 0) ? uint8_t(r.Next() & 3) : 0xFF;
        // The range of this byte depends on the special: 0 to 15 for 2, 0 to 2 for 4, any value
        // for the rest.
        c[4] = c[1] == 2 ? uint8_t(r.Next() & 0x0F) : c[1] == 4 ? uint8_t(r.Next() % 3) : uint8_t(r.Next());
    } else {
        c[0] = uint8_t(count >> 8);
        c[1] = uint8_t(count);
        ++count;
        c[6] = (r.Next() % 3 == 0) ? 0 : uint8_t(r.Next() & 7);
        c[7] = uint8_t(r.Next() % 36);
        c[8] = uint8_t(r.Next() % 36);
        c[9] = uint8_t(r.Next() % 3);
        c[10] = uint8_t(r.Next());
        c[11] = uint8_t(r.Next() % 3);
        c[12] = uint8_t(r.Next());
    }
    // The command is copied in before the slot's end byte is cleared, so the slot is not marked as
    // filled while the command is incomplete.
    std::copy(c, c + 15, m.sharedRam);
    m.sharedRam[quillmar::shared_ram::kSlotEnd] = 0;  // posts it
}

}  // namespace

// A state of 0 means the test data is not built yet. The first call that gets past the waiting
// conditions starts the draws from seed, changes z80Rom and posts a command in the same frame;
// later calls continue from the state stored at the end.
void SoundTestStep(Machine& machine, std::vector<uint8_t>& z80Rom, uint64_t& seed, int32_t period, uint64_t& state,
                   uint16_t& count) {
    // Set on every call, even while the test still waits: seed 8 gives 1, seed 9 gives 0.
    machine.zeroStereoRead = seed % 4 == 0 ? 1 : 0;
    // A period of 0, 1 or less means every frame. With 7 the first frame that qualifies is 406,
    // and a frame on which the slot is busy is skipped until the next multiple.
    const uint64_t every = period > 1 ? uint64_t(period) : 1;
    if (!SoundSideReady(machine) || machine.frameCount < kSoundTestFirstFrame || machine.frameCount % every != 0)
        return;
    TestDraws r{state};
    if (state == 0) {
        if (!TablesFit(z80Rom)) {
            std::fprintf(stderr, "sound test: the sound program's tables lie outside its %zu bytes; no sound test\n",
                         z80Rom.size());
            // The flag was set from the old seed above, so it is put back together with it.
            seed = 0;
            machine.zeroStereoRead = 0;
            return;
        }
        r.state = seed;
        BuildTestData(z80Rom, r);
    }
    PostCommand(machine, r, count);
    state = r.state;
}

// index is the next song to post, start the frame at which the current one was posted (0 before
// the first), and lastSound the last frame that was loud enough (0 for none).
void MusicTestStep(Machine& machine, int32_t frames, uint64_t& index, uint64_t& start, uint64_t& lastSound,
                   uint8_t& quit) {
    // Measured before the ready check, so a frame with a busy slot still counts as heard. A peak
    // of 64 or less is taken as silence.
    int32_t loudest = 0;
    for (int16_t s : machine.samples) loudest = std::max(loudest, std::abs(int32_t(s)));
    if (loudest > 64 && start != 0) lastSound = machine.frameCount;

    if (!SoundSideReady(machine) || machine.frameCount < kMusicTestFirstFrame) return;
    const uint64_t length = frames > 1 ? uint64_t(frames) : 1;
    const std::vector<uint16_t>& songs = machine.music.songList;
    if (start != 0) {
        if (machine.frameCount - start < length) return;
        const uint64_t sounding = lastSound ? lastSound - start : 0;
        // index has already moved past the song being reported, hence the - 1. The mark means more
        // than 120 silent frames at the end: with a length of 600, sound up to frame 479 gets it
        // and 480 does not.
        std::printf("music %02X: sound for %.1f s of %.1f%s\n", unsigned(songs[index - 1]),
                    double(sounding) / kBoardFramesPerSecond, double(length) / kBoardFramesPerSecond,
                    sounding + 120 < length ? " (ends)" : "");
        std::fflush(stdout);
    }
    // Checked after the report, so the last song has its full time and its line before quit is
    // set. An empty list quits at the first ready frame from 600 on.
    if (index >= songs.size()) {
        quit = 1;
        return;
    }
    const uint16_t song = songs[index++];
    uint8_t* slot = machine.sharedRam;
    std::fill(slot, slot + 16, 0);
    slot[0] = uint8_t(song >> 8);
    slot[1] = uint8_t(song);
    slot[7] = 0x10;
    // Cannot be 0 here because of the first-frame limit above, so 0 stays free to mean that no
    // song was posted.
    start = machine.frameCount;
    // Cleared so that the previous song's sound is not counted for this one.
    lastSound = 0;
}

}  // namespace port
