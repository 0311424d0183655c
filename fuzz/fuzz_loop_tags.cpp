// Loop tags as Vorbis and FLAC files carry them: comment texts applied one by
// one, a VORBIS_COMMENT block walked by our reader, and a whole FLAC stream
// whose comment block the library hands to that reader while opening.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "soundtrack/decoder.h"
#include "soundtrack/decoders/decoder_libs.h"

namespace {

struct Tags : port::Decoder {
    bool Seek(uint64_t) override { return false; }
    uint64_t Read(float*, uint64_t) override { return 0; }
};

void Check(const port::Decoder& d) {
    // Once resolved, no length is left pending.
    if (d.loopEnd < -1) std::abort();
}

void OnBlock(void* user, uint32_t type, const void* data, uint32_t size) {
    port::OnFlacMetadata(user, type, data, size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0] % 3;
    ++data;
    --size;
    Tags d;
    if (mode == 0) {
        const char* text = reinterpret_cast<const char*>(data);
        size_t start = 0;
        for (size_t i = 0; i <= size; ++i) {
            if (i == size || text[i] == '\n') {
                port::ApplyLoopTag(d, text + start, i - start);
                start = i + 1;
            }
        }
    } else if (mode == 1) {
        port::OnFlacMetadata(&d, 4, data, uint32_t(size));
    } else {
        // "fLaC", a STREAMINFO block (44.1 kHz stereo 16-bit, no length), then
        // the input as the last block, a VORBIS_COMMENT.
        static const uint8_t head[] = {'f', 'L', 'a', 'C', 0x00, 0,    0,    34,   0x10, 0x00, 0x10, 0x00, 0, 0,
                                       0,   0,   0,   0,   0x0A, 0xC4, 0x41, 0xF0, 0,    0,    0,    0,    0, 0,
                                       0,   0,   0,   0,   0,    0,    0,    0,    0,    0,    0,    0,    0, 0};
        const uint32_t length = uint32_t(size > 0xFFFFFF ? 0xFFFFFF : size);
        std::vector<uint8_t> flac(head, head + sizeof head);
        flac.insert(flac.end(), {uint8_t(0x84), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length)});
        flac.insert(flac.end(), data, data + length);
        unsigned rate = 0, channels = 0;
        uint64_t total = 0;
        void* decoder = FlacOpenMemory(flac.data(), flac.size(), OnBlock, &d, &rate, &channels, &total);
        if (decoder) FlacClose(decoder);
    }
    port::ResolveLoopLength(d);
    Check(d);
    return 0;
}
