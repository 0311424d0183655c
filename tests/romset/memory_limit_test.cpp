// Unpacking under an address-space limit: an entry whose data really makes far
// more than the memory there is fails like any entry that cannot be unpacked,
// with its message, and the program goes on. Built without the sanitizers,
// whose shadow memory alone needs more address space than the limit.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "core/romset/rom_loader.h"
#include "tests/romset/temp_dir.h"
#include "tests/romset/zip_builder.h"

namespace quillmar {
namespace {

using test::Bytes;

constexpr uint64_t kLimit = uint64_t(1) << 30;

// Raw deflate data that makes `megabytes` MB of zeros: one flushed block of a
// megabyte, repeated (its matches reach back only into zeros), then a last empty block.
Bytes ZerosDeflated(uint32_t megabytes) {
    const Bytes megabyte(1 << 20, 0);
    z_stream zs{};
    deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes block(deflateBound(&zs, uLong(megabyte.size())) + 64);
    zs.next_in = const_cast<Bytef*>(megabyte.data());
    zs.avail_in = uInt(megabyte.size());
    zs.next_out = block.data();
    zs.avail_out = uInt(block.size());
    deflate(&zs, Z_SYNC_FLUSH);
    block.resize(zs.total_out);
    Bytes last(16);
    zs.next_out = last.data();
    zs.avail_out = uInt(last.size());
    deflate(&zs, Z_FINISH);
    last.resize(last.size() - zs.avail_out);
    deflateEnd(&zs);
    Bytes out;
    out.reserve(block.size() * megabytes + last.size());
    for (uint32_t i = 0; i < megabytes; ++i) out.insert(out.end(), block.begin(), block.end());
    out.insert(out.end(), last.begin(), last.end());
    return out;
}

// In the child: the limit, then the loader's read of the entry named; prints the
// message and ends the process, with 0 only when the read failed within the peak.
[[noreturn]] void ReadUnderTheLimit(const std::string& zip, const char* name, long peakKilobytesAllowed) {
    rlimit limit{};
    limit.rlim_cur = kLimit;
    limit.rlim_max = kLimit;
    if (setrlimit(RLIMIT_AS, &limit) != 0) std::exit(2);
    RomSource source;
    source.archives.emplace_back();
    if (!source.archives.back().Open(zip)) std::exit(3);
    std::vector<uint8_t> bytes;
    std::string message;
    const bool read = ReadRomFile(source, ManifestEntry{name, 0}, bytes, message);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "%s (peak %ld KB)\n", message.c_str(), long(usage.ru_maxrss));
    std::exit(read ? 4 : usage.ru_maxrss > peakKilobytesAllowed ? 5 : 0);
}

TEST(UnpackUnderAMemoryLimit, AnEntryLargerThanMemoryCannotBeUnpacked) {
    test::TempDir dir;
    // 1.5 GB of real data behind a claim of the same size: more than the whole limit.
    constexpr uint32_t kMegabytes = 1536;
    const Bytes packed = ZerosDeflated(kMegabytes);
    test::ZipItem item("big.bin", packed, 8);
    item.Size(kMegabytes << 20).Crc(0x12345678);
    item.packed = true;
    const std::string zip = dir.Write("huge.zip", test::BuildZip({item}));

    EXPECT_EXIT(ReadUnderTheLimit(zip, "big.bin", long(kLimit / 1024)), ::testing::ExitedWithCode(0),
                "could not unpack big.bin from .*huge.zip");
}

// A claim far beyond the data: the data is unpacked into memory that grows with
// it, so the claim itself is never allocated (nor zeroed) and the load stays small.
TEST(UnpackUnderAMemoryLimit, AClaimIsNeverAllocatedBeforeTheDataBearsItOut) {
    test::TempDir dir;
    Bytes data(2 << 20);
    uint32_t seed = 1;
    for (uint8_t& b : data) b = uint8_t((seed = seed * 1103515245u + 12345u) >> 24);  // does not compress
    test::ZipItem item("claim.bin", data, 8);
    item.Size(900u << 20);
    const std::string zip = dir.Write("claim.zip", test::BuildZip({item}));
    EXPECT_EXIT(ReadUnderTheLimit(zip, "claim.bin", 256 * 1024), ::testing::ExitedWithCode(0),
                "could not unpack claim.bin from .*claim.zip");
}

}  // namespace
}  // namespace quillmar
