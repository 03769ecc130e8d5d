// The report folder on disk: its files read whole, and a subfolder's files listed in natural
// order. Names given and returned are relative to the folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class ReportFolder {
public:
    explicit ReportFolder(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // Whether name is a regular file of the folder.
    bool has_file(const std::string& name) const;
    // The file's bytes; false (reason in *why) when it cannot be read.
    bool read(const std::string& name, std::vector<uint8_t>* bytes, std::string* why) const;
    // The regular files of the subfolder, hidden ones left out, in natural order ("2" before
    // "10"), each as "sub/name"; empty when there is no such subfolder.
    std::vector<std::string> list(const std::string& sub) const;

private:
    std::string path_;
};

// Whether a name that a text gives stays inside the folder: relative, without "..".
bool folder_name_inside(const std::string& name);
