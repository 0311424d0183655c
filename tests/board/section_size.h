#pragma once
// How many bytes one part of the board writes as its section of a saved state.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/base/state_stream.h"

namespace quillmar::test {

template <typename Part>
size_t SectionSize(Part& part) {
    std::vector<uint8_t> bytes;
    StateStream stream = StateStream::ForWriting(bytes);
    part.Serialize(stream);
    return bytes.size();
}

}  // namespace quillmar::test
