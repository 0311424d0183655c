#pragma once
// The file calls the controls save makes, behind one interface, so a test can
// make any one of them fail and check that the save rolls back. Paths are UTF-8.
#include <string>

namespace launcher {

enum class PathStatus { Absent, Present, Unknown };

class FileOps {
public:
    virtual ~FileOps() = default;
    // The folder and any missing parents; true when it is there afterwards.
    virtual bool CreateFolders(const std::string& path) = 0;
    // Present for a path of any kind; Unknown when its status cannot be read.
    virtual PathStatus Status(const std::string& path) = 0;
    // Copies a file over another, replacing (and truncating) it.
    virtual bool Copy(const std::string& from, const std::string& to) = 0;
    // The whole file; false when it cannot be opened or read to its end.
    virtual bool Read(const std::string& path, std::string& bytes) = 0;
    // Creates or truncates the file and writes it whole; the flush and the
    // close are checked as well as every write.
    virtual bool Write(const std::string& path, const std::string& bytes) = 0;
    // Moves a file over another, replacing it and writing through to disk.
    virtual bool Replace(const std::string& from, const std::string& to) = 0;
    virtual bool Remove(const std::string& path) = 0;
};

// The platform's own calls.
FileOps& RealFileOps();

}  // namespace launcher
