// Makes the synthetic test set from the assembled programs: the set's files
// (enciphered program, graphics, sound program, samples, key file), the plain
// images the loader must give back, and the test profile with the files' CRCs.
// The sound program gets its tables (set_sound.h).
// The graphics are distinct 8-byte units with the program's scene tiles drawn
// over them.
//
//   make_testset <program.bin> <sound.bin> <out dir> <profile.cpp>
//
// Writes <out dir>/tvtest/<files> and <out dir>/plain/<region>.bin.
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "core/romset/key_file.h"
#include "tests/testset/scene_graphics.h"
#include "tests/testset/set_sound.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kProgramSize = 0x80000;     // two files of 256 KB
constexpr uint32_t kCipherEnd = 0x40000;     // code below, data above (program.ld)
constexpr uint32_t kVectorTableEnd = 0x400;  // exception vectors are read as data: stored plain
constexpr uint32_t kKey[2] = {0x5A17C3E9, 0x2B8D4F61};
constexpr size_t kSoundFileSize = 0x8000;  // the fixed ROM, then one file of banks
// 8 files: 8.5 MB, four whole 2 MB blocks (object graphics) and a tail past
// 8 MB, where the tile layers read.
constexpr size_t kGraphicsFileSize = 0x110000;
constexpr size_t kSampleFileSize = 0x10000;

struct SetFile {
    const char* name;
    Bytes bytes;
};

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "make_testset: %s\n", what.c_str());
    std::exit(1);
}

Bytes Read(const std::string& path) {
    Bytes bytes;
    std::string error;
    if (!quillmar::ReadFile(path, bytes, &error)) Fail(error);
    return bytes;
}

void Write(const std::string& path, const Bytes& bytes) {
    std::string error;
    if (!quillmar::WriteFile(path, bytes.data(), bytes.size(), &error)) Fail(error);
}

uint32_t Crc32(const Bytes& bytes) { return uint32_t(crc32(0, bytes.data(), uInt(bytes.size()))); }

// The loader swaps every byte pair of program and sample files.
Bytes SwapPairs(const Bytes& bytes) {
    Bytes out(bytes.size());
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out[i] = bytes[i + 1];
        out[i + 1] = bytes[i];
    }
    return out;
}

Bytes Slice(const Bytes& bytes, size_t at, size_t size) { return Bytes(bytes.begin() + at, bytes.begin() + at + size); }

// Program: the assembled image padded to size with 0xFF, its code enciphered.
Bytes EncipherProgram(const Bytes& plain) {
    size_t n = plain.size() / 2;
    std::vector<uint16_t> words(n), stored(n);
    for (size_t i = 0; i < n; ++i) words[i] = uint16_t((plain[2 * i] << 8) | plain[2 * i + 1]);
    quillmar::EncipherProgram(words.data(), stored.data(), n, kKey, 0, kCipherEnd / 2, quillmar::ProgramCipher::Test);
    // The reset vector (words 0-3) is fetched as program, the other vectors as data.
    for (size_t i = 4; i < kVectorTableEnd / 2; ++i) stored[i] = words[i];
    Bytes out(plain.size());
    for (size_t i = 0; i < n; ++i) {
        out[2 * i] = uint8_t(stored[i] >> 8);
        out[2 * i + 1] = uint8_t(stored[i]);
    }
    return out;
}

// Graphics region in the renderer's order: every 8-byte unit distinct (its
// index, then a hash of it), so any misplaced unit shows.
Bytes MakeGraphicsRegion(size_t size) {
    Bytes region(size);
    for (size_t unit = 0; unit < size / 8; ++unit) {
        uint32_t hash = uint32_t(unit) * 0x9E3779B1u;
        hash ^= hash >> 15;
        uint8_t* p = region.data() + unit * 8;
        for (int b = 0; b < 4; ++b) p[b] = uint8_t(unit >> (24 - 8 * b));
        for (int b = 0; b < 4; ++b) p[4 + b] = uint8_t(hash >> (24 - 8 * b));
    }
    return region;
}

// The inverse of the loader: every whole 2 MB block back from "even units,
// then odd units" to plain order, then each group of four files taken out of
// the two-byte interleave.
std::vector<Bytes> SplitGraphics(Bytes region, size_t fileSize) {
    const size_t block = 2 * 1024 * 1024;
    for (size_t at = 0; at + block <= region.size(); at += block) {
        Bytes shuffled(block);
        size_t half = block / 16;  // units in each half
        for (size_t i = 0; i < half; ++i) {
            std::memcpy(&shuffled[16 * i], &region[at + 8 * i], 8);
            std::memcpy(&shuffled[16 * i + 8], &region[at + 8 * (half + i)], 8);
        }
        std::memcpy(&region[at], shuffled.data(), block);
    }
    std::vector<Bytes> files;
    for (size_t group = 0; group < region.size() / (4 * fileSize); ++group) {
        const uint8_t* g = region.data() + group * 4 * fileSize;
        for (int f = 0; f < 4; ++f) {
            Bytes file(fileSize);
            for (size_t k = 0; k + 1 < fileSize; k += 2) {
                file[k] = g[4 * k + 2 * f];
                file[k + 1] = g[4 * k + 2 * f + 1];
            }
            files.push_back(std::move(file));
        }
    }
    return files;
}

// Banks past the fixed ROM: each byte tells its offset, each bank starts with its number.
Bytes MakeSoundBanks() {
    Bytes banks(kSoundFileSize);
    for (size_t i = 0; i < banks.size(); ++i) banks[i] = uint8_t(i ^ (i >> 8));
    for (size_t bank = 0; bank < banks.size() / 0x4000; ++bank) banks[bank * 0x4000] = uint8_t(2 + bank);
    return banks;
}

// Samples (signed 8-bit) in the order the QSound model reads them: a sine, a
// square, a rising saw and noise, one 32 KB stretch each.
Bytes MakeSampleRegion() {
    const size_t stretch = 0x8000;
    Bytes region(4 * stretch);
    static const int8_t kSineQuarter[17] = {0, 12, 25, 37, 49, 60, 71, 81, 90, 98, 106, 112, 117, 122, 125, 126, 127};
    uint32_t noise = 0x1234567;
    for (size_t i = 0; i < stretch; ++i) {
        size_t phase = i & 63;  // 64-sample period
        size_t q = phase & 15;
        int sine = (phase < 16)   ? kSineQuarter[q]
                   : (phase < 32) ? kSineQuarter[16 - q]
                   : (phase < 48) ? -kSineQuarter[q]
                                  : -kSineQuarter[16 - q];
        region[i] = uint8_t(int8_t(sine));
        region[stretch + i] = uint8_t(phase < 32 ? 0x60 : 0xA0);
        region[2 * stretch + i] = uint8_t(phase * 4 - 128);
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        region[3 * stretch + i] = uint8_t(noise >> 24);
    }
    return region;
}

Bytes MakeKeyFile() {
    const uint32_t words[3] = {kKey[0], kKey[1], kCipherEnd};
    Bytes key;
    for (uint32_t w : words)
        for (int b = 3; b >= 0; --b) key.push_back(uint8_t(w >> (8 * b)));
    const char tail[] = "TVTESTKY";
    key.insert(key.end(), tail, tail + 8);
    return key;
}

std::string FileList(const std::vector<SetFile>& files, size_t first, size_t count) {
    std::string list;
    for (size_t i = first; i < first + count; ++i) {
        char item[64];
        std::snprintf(item, sizeof item, "%s%s:%08x", list.empty() ? "" : " ", files[i].name, Crc32(files[i].bytes));
        list += item;
    }
    return list;
}

std::string CString(const Bytes& bytes) {
    std::string text = "\"";
    for (uint8_t c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            text += char(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\%03o", c);
            text += escape;
        }
    }
    return text + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) Fail("usage: make_testset <program.bin> <sound.bin> <out dir> <profile.cpp>");
    const std::string outDir = argv[3];
    const std::string setDir = outDir + "/tvtest";
    const std::string plainDir = outDir + "/plain";
    std::filesystem::create_directories(quillmar::PathFromUtf8(setDir));
    std::filesystem::create_directories(quillmar::PathFromUtf8(plainDir));

    Bytes program = Read(argv[1]);
    if (program.size() > kProgramSize) Fail("the 68000 program does not fit in its ROM");
    program.resize(kProgramSize, 0xFF);
    Bytes stored = EncipherProgram(program);

    Bytes sound = Read(argv[2]);
    if (sound.size() > kSoundFileSize) Fail("the Z80 program does not fit in its ROM");
    sound = quillmar::test::SetSoundImage(std::move(sound));
    Bytes soundRegion = sound;
    Bytes banks = MakeSoundBanks();
    soundRegion.insert(soundRegion.end(), banks.begin(), banks.end());

    Bytes graphics = MakeGraphicsRegion(8 * kGraphicsFileSize);
    if (graphics.size() < quillmar::test::kSceneGraphicsEnd) Fail("the scene's tiles do not fit in the graphics");
    quillmar::test::DrawSceneGraphics(graphics);
    std::vector<Bytes> graphicsFiles = SplitGraphics(graphics, kGraphicsFileSize);
    Bytes samples = MakeSampleRegion();
    Bytes sampleFiles = SwapPairs(samples);

    // In manifest order: program, graphics, Z80, samples, key.
    Bytes storedFiles = SwapPairs(stored);
    std::vector<SetFile> files = {
        {"tvt.p1", Slice(storedFiles, 0, kProgramSize / 2)},
        {"tvt.p2", Slice(storedFiles, kProgramSize / 2, kProgramSize / 2)},
    };
    const char* graphicsNames[8] = {"tvt.g1", "tvt.g2", "tvt.g3", "tvt.g4", "tvt.g5", "tvt.g6", "tvt.g7", "tvt.g8"};
    for (int i = 0; i < 8; ++i) files.push_back({graphicsNames[i], graphicsFiles[size_t(i)]});
    files.push_back({"tvt.z1", sound});
    files.push_back({"tvt.z2", banks});
    files.push_back({"tvt.q1", Slice(sampleFiles, 0, kSampleFileSize)});
    files.push_back({"tvt.q2", Slice(sampleFiles, kSampleFileSize, kSampleFileSize)});
    files.push_back({"tvtest.key", MakeKeyFile()});
    for (const SetFile& f : files) Write(setDir + "/" + f.name, f.bytes);

    Write(plainDir + "/program.bin", program);
    Write(plainDir + "/graphics.bin", graphics);
    Write(plainDir + "/z80.bin", soundRegion);
    Write(plainDir + "/qsound.bin", samples);

    std::string profile =
        "// Written by make_testset: the synthetic test set's profile, with the CRCs of its files.\n"
        "#include \"generated/translation_tables.h\"\n"
        "#include \"tests/testset/test_set.h\"\n\n"
        "namespace quillmar {\n\n"
        "extern const TranslationTables kTranslation_tvtest;  // tests/translate: the set's program, translated\n\n"
        "namespace {\n\n"
        "constexpr SetProfile kTestSet{\n"
        "    \"tvtest\",\n"
        "    \"tvtest.key\",\n"
        "    \"" +
        FileList(files, 0, 2) +
        "\",\n"
        "    \"" +
        FileList(files, 2, 8) +
        "\",\n"
        "    \"" +
        FileList(files, 10, 2) +
        "\",\n"
        "    \"" +
        FileList(files, 12, 2) +
        "\",\n"
        "    \"" +
        FileList(files, 14, 1) +
        "\",\n"
        "    \"tvtest-launcher\",\n"
        "    \"game.tvtest\",\n"
        "    \"\\n\\nRun it with --rom PATH, PATH the synthetic set's folder or its zip.\",\n"
        "    " +
        CString(Slice(sound, 0x16, 29)) +
        ",\n"
        "    ProgramCipher::Test,\n"
        "    &kTranslation_tvtest,\n"
        "    \"tvtbase\",\n"
        "    false,\n"
        "};\n\n"
        "}  // namespace\n\n"
        "const SetProfile& TestSetProfile() { return kTestSet; }\n\n"
        "}  // namespace quillmar\n";
    Write(argv[4], Bytes(profile.begin(), profile.end()));
    return 0;
}
