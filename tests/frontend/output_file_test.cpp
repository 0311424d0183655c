// Files replaced whole or not at all: every file call failing in turn leaves
// the target as it was and no temporary file, and says so.
#include "core/base/output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/base/files.h"
#include "tests/romset/temp_dir.h"

namespace quillmar {
namespace {

namespace fs = std::filesystem;

// The real calls, with the n-th call failing as a full disk would: a failing
// write leaves half its bytes behind, a failing close still closes.
class FailingLayer final : public FileLayer {
public:
    int failAt = 0;
    int calls = 0;
    FileLayer& real = RealFileLayer();

    std::FILE* Open(const std::string& p) override { return Fail() ? nullptr : real.Open(p); }
    std::FILE* Create(const std::string& p) override { return Fail() ? nullptr : real.Create(p); }
    bool Write(std::FILE* f, const void* data, size_t size) override {
        if (!Fail()) return real.Write(f, data, size);
        real.Write(f, data, size / 2);
        return false;
    }
    bool Seek(std::FILE* f, uint64_t offset) override { return !Fail() && real.Seek(f, offset); }
    bool Flush(std::FILE* f) override { return !Fail() && real.Flush(f); }
    bool Close(std::FILE* f) override {
        const bool failed = Fail();
        return real.Close(f) && !failed;
    }
    bool Replace(const std::string& from, const std::string& to) override { return !Fail() && real.Replace(from, to); }
    bool Remove(const std::string& p) override { return real.Remove(p); }  // the clean-up itself

private:
    bool Fail() { return ++calls == failAt; }
};

std::string Read(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadFile(path, bytes)) return "<missing>";
    return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(PathFromUtf8(folder))) out.push_back(PathToUtf8(e.path().filename()));
    return out;
}

const std::string kOld = "the good file the user had\n";
const std::string kNew(70000, 'n');  // past the stdio buffer, so writes reach the file before the close

// Writes "RIFF" + the new bytes as a run would: a header finished at the end.
bool Streamed(OutputFile& out, const std::string& target, std::string& error) {
    if (!out.Open(target, &error)) return false;
    out.Write("????", 4);
    for (size_t at = 0; at < kNew.size(); at += 10000) out.Write(kNew.data() + at, 10000);
    out.WriteAt(0, "RIFF", 4);
    return out.Commit(&error);
}

struct Case {
    const char* name;
    bool targetExists;
    bool streamed;
};

TEST(OutputFile, EveryFailingCallLeavesTheTargetAsItWas) {
    const Case cases[] = {
        {"whole file over an old one", true, false},
        {"whole file, no old one", false, false},
        {"streamed over an old one", true, true},
        {"streamed, no old one", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string expected = c.streamed ? "RIFF" + kNew : kNew;
        auto run = [&](FailingLayer& layer, const test::TempDir& dir, std::string& error) {
            const std::string target = dir.File("s.bin");
            if (c.targetExists) dir.Write("s.bin", std::vector<uint8_t>(kOld.begin(), kOld.end()));
            if (c.streamed) {
                OutputFile out(layer);
                return Streamed(out, target, error);
            }
            return WriteWholeFile(target, kNew.data(), kNew.size(), &error, layer);
        };

        int total = 0;
        {
            test::TempDir dir;
            FailingLayer layer;
            std::string error;
            ASSERT_TRUE(run(layer, dir, error)) << error;
            EXPECT_EQ(Read(dir.File("s.bin")), expected);
            EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"s.bin"});
            total = layer.calls;
        }
        ASSERT_GE(total, c.streamed ? 10 : 5);
        for (int n = 1; n <= total; ++n) {
            SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(total) + " fails");
            test::TempDir dir;
            FailingLayer layer;
            layer.failAt = n;
            std::string error;
            EXPECT_FALSE(run(layer, dir, error));
            EXPECT_NE(error.find(dir.File("s.bin")), std::string::npos) << error;
            if (c.targetExists) {
                EXPECT_EQ(Read(dir.File("s.bin")), kOld);
                EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"s.bin"});
            } else {
                EXPECT_TRUE(Names(dir.Path()).empty());
            }
        }
    }
}

// Two writers of one target at once (a second instance), and a file that has
// the temporary file's name: each writer puts its own whole file in place when
// it commits, and the other file is never written into.
TEST(OutputFile, TwoWritersOfOneTargetEachPutTheirWholeFileInPlace) {
    test::TempDir dir;
    const std::string target = dir.File("s.bin");
    const std::string kTheirs = "a file of the user's that has the temporary name\n";
    dir.Write("s.bin.tmp", std::vector<uint8_t>(kTheirs.begin(), kTheirs.end()));
    const std::string first(70000, 'a'), second = "bb";

    OutputFile a, b;
    std::string error;
    ASSERT_TRUE(a.Open(target, &error)) << error;
    ASSERT_TRUE(b.Open(target, &error)) << error;
    a.Write(first.data(), first.size());
    b.Write(second.data(), second.size());
    ASSERT_TRUE(a.Commit(&error)) << error;
    EXPECT_EQ(Read(target), first);
    ASSERT_TRUE(b.Commit(&error)) << error;
    EXPECT_EQ(Read(target), second);
    EXPECT_EQ(Read(dir.File("s.bin.tmp")), kTheirs);
    std::vector<std::string> names = Names(dir.Path());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"s.bin", "s.bin.tmp"}));
}

// Targets the file calls cannot replace: refused at the open with a message
// that names them, nothing left behind.
TEST(OutputFile, TargetsThatCannotBeWritten) {
    struct Target {
        const char* name;
        std::function<std::string(const test::TempDir&)> make;
        std::string says;
    };
    const Target targets[] = {
        {"missing folder", [](const test::TempDir& d) { return d.File("no/such/s.bin"); }, std::strerror(ENOENT)},
        {"no name at all", [](const test::TempDir&) { return std::string(); }, "no file name"},
        {"read-only file",
         [](const test::TempDir& d) {
             const std::string p = d.Write("s.bin", std::vector<uint8_t>(kOld.begin(), kOld.end()));
             fs::permissions(PathFromUtf8(p), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                             fs::perm_options::remove);
             return p;
         },
         "read-only"},
        {"folder",
         [](const test::TempDir& d) {
             fs::create_directory(PathFromUtf8(d.File("s.bin")));
             return d.File("s.bin");
         },
         "folder"},
    };
    for (const Target& t : targets) {
        SCOPED_TRACE(t.name);
        test::TempDir dir;
        const std::string target = t.make(dir);
        const std::vector<std::string> before = Names(dir.Path());
        const std::string old = Read(target);
        std::string error;
        EXPECT_FALSE(WriteFile(target, kNew.data(), kNew.size(), &error));
        EXPECT_NE(error.find(target), std::string::npos) << error;
        EXPECT_NE(error.find(t.says), std::string::npos) << error;
        EXPECT_EQ(Names(dir.Path()), before);
        EXPECT_EQ(Read(target), old);
    }
}

#ifndef _WIN32
// A device is written straight, and its failure still reported.
TEST(OutputFile, DeviceIsWrittenStraightAndItsFailureReported) {
    std::string error;
    EXPECT_FALSE(WriteFile("/dev/full", kNew.data(), kNew.size(), &error));
    EXPECT_NE(error.find("cannot write /dev/full"), std::string::npos) << error;
    EXPECT_TRUE(WriteFile("/dev/null", kNew.data(), kNew.size(), &error)) << error;
}

// A link keeps pointing at its file, which gets the new bytes.
TEST(OutputFile, LinkIsFollowed) {
    test::TempDir dir;
    const std::string real = dir.Write("real.bin", std::vector<uint8_t>(kOld.begin(), kOld.end()));
    fs::create_symlink("real.bin", PathFromUtf8(dir.File("link.bin")));
    ASSERT_TRUE(WriteFile(dir.File("link.bin"), kNew.data(), kNew.size()));
    EXPECT_TRUE(fs::is_symlink(PathFromUtf8(dir.File("link.bin"))));
    EXPECT_EQ(Read(real), kNew);
}
#endif

}  // namespace
}  // namespace quillmar
