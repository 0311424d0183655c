/*
 * Takes one output through Open, then Write and WriteAt, then Commit or Abandon, with the stream
 * calls going through a FileLayer. Open settles what the later steps rely on: the name used in
 * messages, the path to replace, and the staging path, which stays empty when the target is
 * written straight. A failure is latched in failed_, so later writes do nothing and Commit removes
 * the staging file instead of moving it. CanWrite runs only Open and Abandon, and WriteWholeFile
 * runs the full sequence for one buffer.
 */
#include "core/base/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "core/base/files.h"

#ifdef _WIN32
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace quillmar {

namespace {

namespace fs = std::filesystem;

class PlatformFileLayer final : public FileLayer {
public:
    std::FILE* Open(const std::string& path) override { return OpenFile(path, "wb"); }
    // The exclusive flag makes the existence test and the creation a single step, so two writers
    // cannot both get one name; the loser sees EEXIST and OutputFile::Open tries the next.
    std::FILE* Create(const std::string& path) override {
#ifdef _WIN32
        const int fd =
            _wopen(PathFromUtf8(path).c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        if (fd < 0) return nullptr;
#ifdef _WIN32
        std::FILE* file = _fdopen(fd, "wb");
#else
        std::FILE* file = fdopen(fd, "wb");
#endif
        if (!file) {
            // Closing the descriptor may change errno, which the caller reads to choose between
            // another name and giving up.
            const int why = errno;
#ifdef _WIN32
            _close(fd);
#else
            close(fd);
#endif
            errno = why;
        }
        return file;
    }
    bool Write(std::FILE* file, const void* data, size_t size) override {
        return std::fwrite(data, 1, size, file) == size;
    }
    bool Seek(std::FILE* file, uint64_t offset) override {
#ifdef _WIN32
        return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
        return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
    }
    bool Flush(std::FILE* file) override { return std::fflush(file) == 0; }
    bool Close(std::FILE* file) override { return std::fclose(file) == 0; }
    bool Replace(const std::string& from, const std::string& to) override { return MoveFileOver(from, to); }
    bool Remove(const std::string& path) override {
        std::error_code ec;
        // Also false when nothing was at the path, which remove reports without an error.
        return fs::remove(PathFromUtf8(path), ec) && !ec;
    }
};

}  // namespace

FileLayer& RealFileLayer() {
    static PlatformFileLayer layer;
    return layer;
}

bool MoveFileOver(const std::string& fromUtf8, const std::string& toUtf8) {
#ifdef _WIN32
    return MoveFileExW(PathFromUtf8(fromUtf8).c_str(), PathFromUtf8(toUtf8).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
#else
    std::error_code ec;
    fs::rename(PathFromUtf8(fromUtf8), PathFromUtf8(toUtf8), ec);
    // OutputFile takes its failure reasons from errno, so the code is copied there.
    if (ec) errno = ec.value();
    return !ec;
#endif
}

bool OutputFile::Open(const std::string& utf8Target, std::string* error) {
    // Drops an unfinished output first, while staging_ still names its temporary file.
    Abandon();
    target_ = utf8Target;
    replace_ = utf8Target;
    size_ = 0;
    failed_ = false;
    errno_ = 0;
    reason_.clear();

    if (utf8Target.empty()) {
        return Refuse("no file name", error);
    }
    // A link is followed, so the file it names is replaced and the link kept.
    std::error_code ec;
    const fs::path path = PathFromUtf8(utf8Target);
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        const fs::path real = fs::weakly_canonical(path, ec);
        // If the link cannot be resolved, replace_ keeps the name as given.
        if (!ec) replace_ = PathToUtf8(real);
    }
    const fs::file_status status = fs::status(PathFromUtf8(replace_), ec);
    bool straight = false;
    switch (status.type()) {
        case fs::file_type::not_found:
        case fs::file_type::none:  // status unreadable: creating the temporary file tells why
            break;
        case fs::file_type::directory: return Refuse("it is a folder", error);
        case fs::file_type::regular:
            // Renaming over a file marked read-only would work on most systems;
            // the mark says the user wants it kept.
            if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) {
                return Refuse("the file is read-only", error);
            }
            break;
        default: straight = true; break;
    }
    errno = 0;
    if (straight) {
        file_ = layer_.Open(replace_);
    } else {
        // "<target>.tmp", or "<target>.2.tmp" and on while those are taken.
        for (int n = 1; n <= kStagingNames && !file_; ++n) {
            staging_ = replace_ + (n == 1 ? std::string() : "." + std::to_string(n)) + ".tmp";
            errno = 0;
            file_ = layer_.Create(staging_);
            // Only a taken name is worth another try; an error such as a missing folder would meet
            // every name.
            if (!file_ && errno != EEXIST) break;
        }
    }
    if (!file_) {
        errno_ = errno;
        failed_ = true;
        // The last name tried may belong to another writer, and Abandon removes whatever staging_
        // names.
        staging_.clear();
        if (error) *error = Error();
        return false;
    }
    return true;
}

bool OutputFile::Refuse(const char* why, std::string* error) {
    reason_ = why;
    failed_ = true;
    if (error) *error = Error();
    return false;
}

bool OutputFile::Fail() {
    // Keeps the first failure's errno, so a later one cannot hide the cause.
    if (!failed_) errno_ = errno;
    failed_ = true;
    return false;
}

bool OutputFile::Write(const void* data, size_t size) {
    if (!file_ || failed_) return false;
    // Succeeds without a layer call, so an empty buffer may have a null pointer.
    if (size == 0) return true;
    errno = 0;
    if (!layer_.Write(file_, data, size)) return Fail();
    size_ += size;
    return true;
}

bool OutputFile::WriteAt(uint64_t offset, const void* data, size_t size) {
    if (!file_ || failed_) return false;
    // Subtracting avoids an overflowing sum, and the first test keeps the subtraction from
    // wrapping. With size_ 100 and offset 96, 4 bytes pass and 5 fail.
    if (offset > size_ || size > size_ - offset) return Fail();
    errno = 0;
    // The last seek returns to the end so the next Write appends; size_ stays, as only existing
    // bytes were replaced.
    if (!layer_.Seek(file_, offset) || !layer_.Write(file_, data, size) || !layer_.Seek(file_, size_)) return Fail();
    return true;
}

bool OutputFile::Commit(std::string* error) {
    if (!file_) {
        failed_ = true;
        if (error) *error = Error();
        return false;
    }
    bool ok = !failed_;
    errno = 0;
    if (ok && !layer_.Flush(file_)) ok = Fail();
    errno = 0;
    // Closed even after a failure, and before the replace, because buffered data can still fail to
    // reach the file at the close.
    const bool closed = layer_.Close(file_);
    file_ = nullptr;
    if (ok && !closed) ok = Fail();
    if (ok && !staging_.empty()) {
        errno = 0;
        // After the move the staging name no longer exists, so it is cleared and nothing is left
        // to remove.
        if (layer_.Replace(staging_, replace_))
            staging_.clear();
        else
            ok = Fail();
    }
    if (!ok) {
        if (!staging_.empty()) layer_.Remove(staging_);
        staging_.clear();
        if (error) *error = Error();
    }
    return ok;
}

// Clears both members, so a second call, or the destructor after Commit, does nothing. The close
// precedes the removal because Windows normally refuses to delete an open file.
void OutputFile::Abandon() {
    if (file_) layer_.Close(file_);
    file_ = nullptr;
    if (!staging_.empty()) layer_.Remove(staging_);
    staging_.clear();
}

std::string OutputFile::Error() const {
    std::string out = "cannot write " + target_;
    // A refusal's own words win over errno, as in "cannot write out.bin (the file is read-only)".
    if (!reason_.empty())
        out += " (" + reason_ + ")";
    else if (errno_ != 0)
        out += std::string(" (") + std::strerror(errno_) + ")";
    return out;
}

bool OutputFile::CanWrite(const std::string& utf8Target, std::string* error, FileLayer& layer) {
    // For a replaceable target the probe creates a real temporary file, so a folder that denies
    // writing shows up now.
    OutputFile probe(layer);
    if (!probe.Open(utf8Target, error)) return false;
    probe.Abandon();
    return true;
}

bool WriteWholeFile(const std::string& utf8Path, const void* data, size_t size, std::string* error, FileLayer& layer) {
    OutputFile out(layer);
    if (!out.Open(utf8Path, error)) return false;
    // The result can be ignored: a failed write is latched, and Commit then returns false with its
    // message.
    out.Write(data, size);
    return out.Commit(error);
}

}  // namespace quillmar
