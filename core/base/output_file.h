#pragma once
// Files written whole or not at all. The bytes go to a temporary file beside
// the target, which replaces the target only once every write, the flush and
// the close have succeeded: a reader never sees half a file, and a failure
// leaves the previous file as it was. The temporary file is a new one of this
// output's own, so another writer of the same target (a second instance) and a
// file that happens to have its name are never written into. Paths are UTF-8.
#include <cstdint>
#include <cstdio>
#include <string>

namespace quillmar {

// The calls an output file makes, behind one interface so a test can make any
// one of them fail.
class FileLayer {
public:
    virtual ~FileLayer() = default;
    virtual std::FILE* Open(const std::string& path) = 0;  // created or truncated, for writing
    // A new file only, for writing; null with errno EEXIST when the path is taken.
    virtual std::FILE* Create(const std::string& path) = 0;
    virtual bool Write(std::FILE* file, const void* data, size_t size) = 0;
    virtual bool Seek(std::FILE* file, uint64_t offset) = 0;  // from the start
    virtual bool Flush(std::FILE* file) = 0;
    virtual bool Close(std::FILE* file) = 0;  // the file is closed whatever it returns
    virtual bool Replace(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
};

// The platform's own calls.
FileLayer& RealFileLayer();

// Moves a file over another, replacing it (on Windows the move that works over
// an existing file, written through to disk).
bool MoveFileOver(const std::string& fromUtf8, const std::string& toUtf8);

// One output, written as a run goes and put in place by Commit. A target that
// is a device or a pipe (/dev/stdout, /dev/full) cannot be replaced: it is
// written straight, every write checked the same way.
class OutputFile {
public:
    explicit OutputFile(FileLayer& layer = RealFileLayer()) : layer_(layer) {}
    ~OutputFile() { Abandon(); }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether Open would succeed; nothing is left behind. For an output
    // written later in a run, so that it can be refused before the first frame.
    static bool CanWrite(const std::string& utf8Target, std::string* error, FileLayer& layer = RealFileLayer());

    // Starts the output; false with a message naming the target when it cannot
    // be written at all (a missing folder, a read-only file, a folder).
    bool Open(const std::string& utf8Target, std::string* error = nullptr);
    // False once any write has failed; the output is then never put in place.
    bool Write(const void* data, size_t size);
    // Rewrites bytes already written (a header finished at the end), then
    // carries on at the end.
    bool WriteAt(uint64_t offset, const void* data, size_t size);
    // Flushes, closes and puts the file in place; on any failure the temporary
    // file is removed, the target is left as it was and the message says why.
    bool Commit(std::string* error = nullptr);
    // Drops an output not committed; the target is left as it was.
    void Abandon();

    // "cannot write <target> (<why>)", for the first failure.
    std::string Error() const;
    bool IsOpen() const { return file_ != nullptr; }
    bool Failed() const { return failed_; }
    const std::string& Target() const { return target_; }

private:
    // How many temporary names an output tries before it gives up.
    static constexpr int kStagingNames = 100;

    bool Fail();
    // A target refused before any call: why, in the error, and false.
    bool Refuse(const char* why, std::string* error);

    FileLayer& layer_;
    std::FILE* file_ = nullptr;
    std::string target_;   // as the user named it
    std::string replace_;  // the file the temporary file moves over (a link's own file)
    std::string staging_;  // empty when written straight
    uint64_t size_ = 0;    // bytes written so far
    bool failed_ = false;
    int errno_ = 0;       // the first failure's reason
    std::string reason_;  // or ours, when the target was refused before any call
};

// Writes a whole file through an OutputFile; false with a message when it cannot.
bool WriteWholeFile(const std::string& utf8Path, const void* data, size_t size, std::string* error, FileLayer& layer);

}  // namespace quillmar
