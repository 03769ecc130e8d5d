// The report folder on disk: its files read whole, and a subfolder's files listed in natural
// order. Names given and returned are relative to the folder. Folders travel (a zip, a
// repository, a shared drive), so every file read must be a regular file inside the folder
// once its links are resolved, and no larger than its kind allows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a file of the folder is read as, and so the most it may hold.
enum class FolderFile { Text, Picture, Song };
constexpr size_t FOLDER_TEXT_LIMIT = size_t{1} << 20;     // report.txt, credits.txt, songs.txt
constexpr size_t FOLDER_PICTURE_LIMIT = size_t{64} << 20; // photographs and background.png
constexpr size_t FOLDER_SONG_LIMIT = size_t{64} << 20;    // the modules of songs/

class ReportFolder {
public:
    explicit ReportFolder(std::string path) : path_(std::move(path)) {}
    const std::string& path() const { return path_; }

    // Whether anything is at the name: a file, a folder, a pipe, a link (even one to nothing).
    bool has(const std::string& name) const;
    // The file's bytes. False with the reason in *why when there is no such file, when it is
    // a link to nothing, a link that leaves the folder, a folder, a pipe, a device or a
    // socket, when it holds more than its kind's limit, or when it cannot be read.
    bool read(const std::string& name, FolderFile kind, std::vector<uint8_t>* bytes,
              std::string* why) const;
    // The size of the file read would read, or 0 when it would refuse it.
    uint64_t size_of(const std::string& name) const;
    // The subfolder's entries that are not folders, hidden ones (a leading dot) left out, in
    // natural order ("2" before "10"), each as "sub/name"; none when there is no such
    // subfolder. False with the reason in *why when it is not a folder inside the folder or
    // cannot be listed.
    bool list(const std::string& sub, std::vector<std::string>* names, std::string* why) const;

private:
    std::string path_;
};

// Whether a name that a text gives stays inside the folder: relative, without "..".
bool folder_name_inside(const std::string& name);
