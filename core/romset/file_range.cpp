/*
 * Finds the size of an open file and reads a range of it, each time seeking first, through the
 * platform's own calls.
 */
#include "core/romset/file_range.h"

namespace quillmar {
namespace {

bool SeekTo(std::FILE* file, int64_t offset, int whence) {
#ifdef _WIN32
    return _fseeki64(file, offset, whence) == 0;
#else
    return fseeko(file, off_t(offset), whence) == 0;
#endif
}

int64_t Tell(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return int64_t(ftello(file));
#endif
}

}  // namespace

bool FileSize(std::FILE* file, uint64_t& size) {
    if (!SeekTo(file, 0, SEEK_END)) return false;
    int64_t end = Tell(file);
    if (end < 0) return false;
    size = uint64_t(end);
    return true;
}

uint64_t ReadAt(std::FILE* file, uint64_t offset, void* out, uint64_t count) {
    // Seek offsets are signed, so a larger value is refused before the cast could turn it
    // negative.
    if (offset > uint64_t(INT64_MAX) || !SeekTo(file, int64_t(offset), SEEK_SET)) return 0;
    return std::fread(out, 1, size_t(count), file);
}

}  // namespace quillmar
