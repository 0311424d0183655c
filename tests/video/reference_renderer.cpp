/*
 * Draws one scanline as palette indices and turns them into colours only at the end. Beside each
 * index runs a mask value recording which layers covered that pixel. LayerPixel supplies the
 * layers, laid down from back to front; Objects then looks the mask up in the table from
 * PriorityMasks to decide whether its own pixel shows. The layers must therefore be complete
 * before the objects start, and Gaps follows both because it looks for pixels still at the
 * backdrop index 0xBFF.
 */
#include "tests/video/reference_renderer.h"

#include <vector>

namespace quillmar::test {

namespace {

// Offsets wrap at 256 KB, and those from 0x30000 up read as zero. Callers pass even offsets, so
// the second byte of the big-endian word stays below 0x30000.
uint16_t Vram(const VideoRenderer& r, uint32_t offset) {
    offset &= 0x3FFFF;
    if (offset >= 0x30000) return 0;
    return uint16_t(r.videoRam[offset] * 256 + r.videoRam[offset + 1]);
}

// Each of the four bytes gives one bit of the pen, with pixel 0 in the top bit: bytes 80 00 80 00
// make pixel 0 pen 5. Callers check the row against graphicsSize first.
int Pen(const VideoRenderer& r, uint64_t groupOffset, int pixel) {
    int pen = 0;
    for (int plane = 0; plane < 4; ++plane)
        if (r.graphics[groupOffset + plane] & (0x80 >> pixel)) pen += 1 << plane;
    return pen;
}

int Margin(const VideoRenderer& r) { return r.margin > 64 ? 64 : int(r.margin); }

// One tile layer's pixel at line position q, or -1 where it is transparent.
int LayerPixel(const VideoRenderer& r, int a, int L, int q) {
    const int S = 8 << a;
    const int M = 64 * S - 1;
    int X = r.regsA[6 + 2 * a];
    const int Y = r.regsA[7 + 2 * a];
    const uint16_t control = r.regsA[17];
    const int start = r.regsA[16];
    if (a == 1 && (control & 1)) X += Vram(r, ((r.regsA[4] * 256) & 0x3F800) + 2 * ((start + L) & 0x3FF));
    int k = 0;
    if (a == 1 && (control & 1) && r.rowShift) k = r.rowShift[(start + L) & 0x3FF];
    const int left = Margin(r) + r.layerShift[a] + k;

    const int y = (L + Y) & M;
    const int R = y / S, v = y % S;
    const int px = (X + 64 - left + q) & M;  // the plane column this position shows
    const int C = (px / S) & 63, i = px % S;
    const int tileStart = q - i;

    // Entries run down a column within a block of 32, 16 or 8 rows, then on to the next column.
    // For a = 1, row 17 of column 2 is 1024 + 32 + 1 = 1057.
    int index;
    if (a == 0)
        index = (R & 0x20) * 64 + C * 32 + (R & 0x1F);
    else if (a == 1)
        index = (R & 0x30) * 64 + C * 16 + (R & 0x0F);
    else
        index = (R & 0x38) * 64 + C * 8 + (R & 0x07);
    const uint32_t entry = ((r.regsA[1 + a] * 256) & 0x3C000) + 4 * index;
    uint16_t code = Vram(r, entry), attribute = Vram(r, entry + 2);
    if (r.tileOverride && (tileStart < left || tileStart + S > left + 384)) {
        uint16_t c2 = 0, a2 = 0;
        if (r.tileOverride(a, C, R, tileStart, c2, a2)) code = c2, attribute = a2;
    }
    const int row = (attribute & 0x40) ? S - 1 - v : v;
    const int pixel = (attribute & 0x20) ? S - 1 - i : i;
    uint64_t address, group;
    if (a == 0) {
        address = 0x800000ull + code * 64ull + row * 8ull;
        if (address + 8 > r.graphicsSize) return -1;
        // A stored row here is 16 pixels wide and the column's parity picks the half, so a
        // horizontal flip mirrors within that half.
        group = address + ((C % 2) ? 4 : 0);
    } else if (a == 1) {
        address = 0x800000ull + code * 128ull + row * 8ull;
        if (address + 8 > r.graphicsSize) return -1;
        group = address + (pixel / 8) * 4;
    } else {
        address = 0x800000ull + (code & 0x3FFF) * 512ull + row * 16ull;
        if (address + 16 > r.graphicsSize) return -1;
        group = address + (pixel / 8) * 4;
    }
    const int pen = Pen(r, group, pixel % 8);
    if (pen == 15) return -1;
    return ((32 * (a + 1)) | (attribute & 0x1F)) * 16 + pen;
}

// Bit m of masks[n] is set when an object of priority n is hidden by layer combination m, where
// bit k of m is the layer at order position k. A layer hides objects up to its own priority, but
// not where a later layer of lower priority covers it. Priorities 5, 3, 1 give masks[4] = 0x02:
// only the first layer on its own hides the object.
void PriorityMasks(uint16_t P, const int d[3], unsigned masks[8]) {
    const unsigned p0 = (P >> (4 * d[0])) & 15, p1 = (P >> (4 * d[1])) & 15, p2 = (P >> (4 * d[2])) & 15;
    unsigned m0 = 0xAA;
    if (p0 > p1) m0 = 0x22;
    if (p0 > p2) m0 = 0x0A;
    if (p0 > p1 && p0 > p2) m0 = 0x02;
    const unsigned m1 = p1 > p2 ? 0x0C : 0xCC;
    masks[0] = 0xFF;
    for (unsigned n = 1; n < 8; ++n) {
        if (n <= p0 && n <= p1 && n <= p2) {
            masks[n] = 0xFE;
        } else {
            masks[n] = (n <= p0 ? m0 : 0) | (n <= p1 ? m1 : 0) | (n <= p2 ? 0xF0u : 0);
        }
    }
}

// Entries are visited from the last to the first, and the first opaque pixel to reach a position
// claims it by setting the mask to 31. Bit 31 of pm then turns away later entries, even when the
// claiming pixel was itself hidden behind a layer.
void Objects(const VideoRenderer& r, int L, int W, std::vector<int>& idx, std::vector<int>& mask,
             const unsigned masks[8]) {
    if (r.lastObject < 0) return;
    for (int e = r.lastObject; e >= 0; e -= 4) {
        const uint16_t* w = r.objects + e;
        const uint32_t code = w[2] + (w[1] & 0x6000) * 8;
        if (r.objectFilter && r.objectFilter(code, w[3])) continue;
        int x = w[0], y = w[1];
        if (!(w[3] & 0x80)) {
            x -= r.outputRegs[4];
            y -= r.outputRegs[5];
        }
        int s = 0;
        if (r.objectShift && (r.margin || r.layerShift[0] || r.layerShift[1] || r.layerShift[2] || r.rowShift ||
                              r.objectShift || r.tileOverride))
            s = r.objectShift(code, w[3], e / 4);
        const int nx = ((w[3] >> 8) & 15) + 1, ny = (w[3] >> 12) + 1;
        const bool hf = w[3] & 0x20, vf = w[3] & 0x40;
        const unsigned long long pm = masks[w[0] >> 13] | 0x80000000ull;
        for (int i = 0; i < ny; ++i) {
            const int T = (y + 16 + 16 * i) & 0x3FF;
            if (!(T <= L && L < T + 16)) continue;
            const int rr = L - T;
            for (int j = 0; j < nx; ++j) {
                int edge = (x + 16 * j + Margin(r) + s) % 1024;
                if (edge < 0) edge += 1024;
                if (edge > 1007) edge -= 1024;
                if (edge < -15 || edge >= W) continue;
                uint32_t bc;
                // Unflipped, the column wraps within the code's low four bits: 0x12E with j = 3 is
                // 0x121. Flipped, the sum carries into the next digit.
                if (nx == 1 && ny == 1)
                    bc = code;
                else if (!hf && !vf)
                    bc = (code & ~0xFu) + 16 * i + ((code + j) & 0xF);
                else
                    bc = code + (hf ? nx - 1 - j : j) + 16 * (vf ? ny - 1 - i : i);
                const uint64_t address = bc * 128ull + (vf ? 15 - rr : rr) * 8ull;
                if (address + 8 > r.graphicsSize) continue;
                for (int k = 0; k < 16; ++k) {
                    const int q = edge + k;
                    if (q < 0 || q >= W) continue;
                    const int px = hf ? 15 - k : k;
                    const int pen = Pen(r, address + (px / 8) * 4, px % 8);
                    if (pen == 15) continue;
                    if (!((pm >> (mask[q] & 31)) & 1)) idx[q] = (w[3] & 0x1F) * 16 + pen;
                    mask[q] = 31;
                }
            }
        }
    }
}

void Gaps(const VideoRenderer& r, std::vector<int>& line) {
    const std::vector<int> copy = line;
    const int W = int(line.size());
    for (int k = 0; k < W; ++k) {
        if (copy[k] != 0xBFF) continue;
        int i = k, j = k;
        while (i > 0 && copy[i - 1] == 0xBFF) --i;
        while (j < W && copy[j] == 0xBFF) ++j;
        if (j - i > int(r.margin) || (i == 0 && j == W)) continue;
        // The nearer edge wins, the left one on a tie, and the pixel mirrored across it is taken.
        // In a gap from 10 to 13, position 11 has a = 9 and copies 7; if that is empty or off the
        // line, it copies 9.
        int a = (i > 0 && (j == W || k - i + 1 <= j - k)) ? i - 1 : j;
        int b = 2 * a - k;
        line[k] = (b >= 0 && b < W && copy[b] != 0xBFF) ? copy[b] : copy[a];
    }
}

}  // namespace

void ReferenceRenderLine(const VideoRenderer& r, int visibleLine, uint32_t* out) {
    const int L = visibleLine + 16;
    const int W = 384 + 2 * Margin(r);
    std::vector<int> idx(W, 0xBFF), mask(W, 0);
    const uint16_t LC = r.regsB[19], V = r.regsA[17];
    const int f[4] = {(LC >> 6) & 3, (LC >> 8) & 3, (LC >> 10) & 3, (LC >> 12) & 3};
    // Take the first objects' field out of the order.
    int d[3];
    int n = 0, skipped = 0;
    // The first zero among the first three fields is dropped; without one, the fourth field is
    // left out. 0x390E holds 0, 1, 2, 3 and leaves 1, 2, 3. A second zero stays in the order and
    // draws nothing.
    for (int t = 0; t < 4 && n < 3; ++t) {
        if (f[t] == 0 && !skipped && t < 3) {
            skipped = 1;
            continue;
        }
        d[n++] = f[t];
    }
    unsigned masks[8];
    PriorityMasks(r.objectPriority, d, masks);
    for (int k = 0; k < 3; ++k) {
        const int c = d[k];
        bool on = c != 0 && ((r.layerMask >> c) & 1);
        if (c == 1) on = on && (LC & 2);
        if (c == 2) on = on && (LC & 4) && (V & 4);
        if (c == 3) on = on && (LC & 8) && (V & 8);
        if (!on) continue;
        for (int q = 0; q < W; ++q) {
            const int p = LayerPixel(r, c - 1, L, q);
            if (p < 0) continue;
            idx[q] = p;
            mask[q] |= 1 << k;
        }
    }
    if (r.layerMask & 1) Objects(r, L, W, idx, mask, masks);
    const bool wide = r.margin || r.layerShift[0] || r.layerShift[1] || r.layerShift[2] || r.rowShift ||
                      r.objectShift || r.tileOverride;
    if (wide && r.fillGaps && r.margin > 0) Gaps(r, idx);
    for (int q = 0; q < W; ++q) {
        out[q] = r.palette[idx[q]];
        if (r.labelObjects && mask[q] == 31) out[q] |= 0x80000000u | (((idx[q] >> 4) & 0x1F) << 24);
    }
}

}  // namespace quillmar::test
