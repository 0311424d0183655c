// The fonts the launcher asks for. A system without a face gives a stand-in
// whose letters may be wider, so what is laid out around text is measured
// with the font made here, never assumed.
#pragma once

#include <windows.h>

namespace launcher {

struct FontSpec {
    const wchar_t* face;
    int height;  // of the letters, in pixels
    int weight;
    bool italic;
};

constexpr FontSpec kTitleFontSpec = {L"Arial Black", 47, FW_HEAVY, true};
constexpr FontSpec kLargeTitleFontSpec = {L"Arial Black", 62, FW_HEAVY, true};
constexpr FontSpec kSmallFontSpec = {L"Segoe UI", 14, FW_SEMIBOLD, false};
constexpr FontSpec kHeadingFontSpec = {L"Segoe UI", 27, FW_BOLD, false};
constexpr FontSpec kControlFontSpec = {L"Segoe UI", 18, FW_NORMAL, false};

inline HFONT MakeFont(const FontSpec& spec) {
    return CreateFontW(-spec.height, 0, 0, 0, spec.weight, spec.italic ? TRUE : FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       spec.face);
}

}  // namespace launcher
