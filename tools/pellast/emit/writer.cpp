#include "tools/pellast/emit/writer.h"

#include <cstdio>

namespace pellast {

void Writer::Line(const std::string& text) {
    out_.append(size_t(indent_) * 4, ' ');
    out_ += text;
    out_ += '\n';
}

void Writer::Open(const std::string& text) {
    Line(text.empty() ? "{" : text + " {");
    ++indent_;
}

void Writer::Close(const std::string& tail) {
    --indent_;
    Line("}" + tail);
}

std::string Writer::LabelName(uint32_t address) {
    char name[16];
    std::snprintf(name, sizeof name, "b%06X", address);
    return name;
}

std::string Writer::RoutineName(uint32_t entry) {
    char name[24];
    std::snprintf(name, sizeof name, "Routine%06X", entry);
    return name;
}

std::string Writer::Hex(uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%Xu", value);
    return text;
}

void Writer::Else() {
    --indent_;
    Line("} else {");
    ++indent_;
}

void Writer::Label(uint32_t address) { out_ += LabelName(address) + ":\n"; }

void Writer::BeforeAccess() {
    if (base_ != 0) Line("c.cycles += " + std::to_string(base_) + ";");
    base_ = 0;
}

void Writer::ControlPoint() {
    ChargeNow(base_, words_);
    base_ = words_ = 0;
}

void Writer::ChargeNow(uint32_t cycles, uint32_t words) {
    if (cycles == 0 && words == 0) return;
    std::string sum;
    if (cycles != 0) sum = std::to_string(cycles);
    if (words != 0) {
        if (!sum.empty()) sum += " + ";
        sum += words == 1 ? "c.waitStates" : "c.waitStates * " + std::to_string(words) + "u";
    }
    Line("c.cycles += " + sum + ";");
}

void Writer::Transfer(const Exit& exit) {
    if (exit.stays) {
        Line("goto " + LabelName(exit.target) + ";");
    } else {
        Line("c.pc = " + Hex(exit.target) + ";");
        Line("return;");
    }
}

std::string Writer::Temp(const char* stem) { return std::string(stem) + std::to_string(temps_++); }

std::string ConditionExpression(uint32_t code) {
    switch (code & 15) {
        case 0: return "true";
        case 1: return "false";
        case 2: return "!c.flagC && !c.flagZ";
        case 3: return "c.flagC || c.flagZ";
        case 4: return "!c.flagC";
        case 5: return "c.flagC";
        case 6: return "!c.flagZ";
        case 7: return "c.flagZ";
        case 8: return "!c.flagV";
        case 9: return "c.flagV";
        case 10: return "!c.flagN";
        case 11: return "c.flagN";
        case 12: return "c.flagN == c.flagV";
        case 13: return "c.flagN != c.flagV";
        case 14: return "!c.flagZ && c.flagN == c.flagV";
        default: return "c.flagZ || c.flagN != c.flagV";
    }
}

}  // namespace pellast
