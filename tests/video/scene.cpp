/*
 * Fills a set of video memories in the byte layouts the renderer reads: big-endian words, tile
 * maps stored column by column, and pens split into bit planes. A test writes its scene first and
 * connects afterwards, since PutPens can grow graphics and so move it. IdentityPalette and PenAt
 * serve the checking side, turning output pixels and stored tiles back into plain numbers.
 */
#include "tests/video/scene.h"

namespace quillmar::test {

void VideoScene::Connect(VideoRenderer& r) const {
    r.Connect(graphics.data(), graphics.size(), videoRam.data(), regsA, regsB, outputRegs);
}

// Registers are words, so the byte distance is halved: 0x800166 is regsB[19]. Addresses outside
// the three blocks are ignored.
void VideoScene::SetRegister(uint32_t address, uint16_t value) {
    if (address >= 0x800100 && address < 0x800140)
        regsA[(address - 0x800100) / 2] = value;
    else if (address >= 0x800140 && address < 0x800180)
        regsB[(address - 0x800140) / 2] = value;
    else if (address >= 0x400000 && address < 0x40000C)
        outputRegs[(address - 0x400000) / 2] = value;
}

void VideoScene::PutWord(uint32_t offset, uint16_t value) {
    videoRam.at(offset) = uint8_t(value >> 8);
    videoRam.at(offset + 1) = uint8_t(value);
}

// The index matches the renderer's map order: layer 0 keeps 32 rows to a column, so column 3, row
// 40 is entry 2048 + 96 + 8 = 2152.
void VideoScene::PutMapEntry(int layer, uint16_t baseRegister, int c, int r, uint16_t code, uint16_t attribute) {
    const int perColumn = 32 >> layer;
    const int index = (r & (63 & ~(perColumn - 1))) * 64 + c * perColumn + (r & (perColumn - 1));
    const uint32_t base = (uint32_t(baseRegister) * 256) & 0x3C000;
    PutWord(base + 4 * index, code);
    PutWord(base + 4 * index + 2, attribute);
}

void VideoScene::PutPens(uint64_t offset, const uint8_t* pens, int count) {
    if (graphics.size() < offset + count / 2) graphics.resize(offset + count / 2);
    for (int g = 0; g < count / 8; ++g)
        for (int plane = 0; plane < 4; ++plane) {
            uint8_t byte = 0;
            // The first pen of a group goes to the top bits: a pen of 5 there sets 0x80 in bytes 0
            // and 2.
            for (int i = 0; i < 8; ++i) byte |= uint8_t(((pens[8 * g + i] >> plane) & 1) << (7 - i));
            graphics[offset + 4 * g + plane] = byte;
        }
}

void VideoScene::PutObject(int bank, int n, uint16_t w0, uint16_t w1, uint16_t w2, uint16_t w3) {
    uint8_t* e = objectRam.data() + bank * VideoRenderer::kObjectBankBytes + 8 * n;
    const uint16_t w[4] = {w0, w1, w2, w3};
    for (int i = 0; i < 4; ++i) {
        e[2 * i] = uint8_t(w[i] >> 8);
        e[2 * i + 1] = uint8_t(w[i]);
    }
}

void IdentityPalette(VideoRenderer& r) {
    for (uint32_t i = 0; i < VideoRenderer::kPaletteSize; ++i) r.palette[i] = i;
}

uint8_t PenAt(const std::vector<uint8_t>& graphics, uint64_t groupOffset, int pixel) {
    uint8_t pen = 0;
    for (int plane = 0; plane < 4; ++plane)
        pen |= uint8_t(((graphics[groupOffset + plane] >> (7 - pixel)) & 1) << plane);
    return pen;
}

}  // namespace quillmar::test
