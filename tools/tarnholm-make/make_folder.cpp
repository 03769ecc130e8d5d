#include "tools/tarnholm-make/make_folder.h"

#include "platform/utf8_path.h"
#include "tools/file_bytes/file_bytes.h"
#include "tools/tarnholm-make/make_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

bool ReportFolder::has_file(const std::string& name) const {
    std::error_code ec;
    return fs::is_regular_file(utf8_path(path_) / utf8_path(name), ec);
}

bool ReportFolder::read(const std::string& name, std::vector<uint8_t>* bytes,
                        std::string* why) const {
    bytes->clear();
    if (!has_file(name)) {
        *why = "no such file";
        return false;
    }
    if (!file_read_bytes(utf8_name(utf8_path(path_) / utf8_path(name)).c_str(), bytes)) {
        *why = std::strerror(errno);
        return false;
    }
    return true;
}

std::vector<std::string> ReportFolder::list(const std::string& sub) const {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(utf8_path(path_) / utf8_path(sub), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = utf8_name(it->path().filename());
        if (name.empty() || name[0] == '.' || !it->is_regular_file(ec))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end(), text_natural_less);
    for (std::string& name : names)
        name = sub + "/" + name;
    return names;
}

bool folder_name_inside(const std::string& name) {
    const fs::path path = utf8_path(name);
    if (name.empty() || path.is_absolute())
        return false;
    return std::none_of(path.begin(), path.end(), [](const fs::path& p) { return p == ".."; });
}
