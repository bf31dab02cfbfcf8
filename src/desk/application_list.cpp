#include "desk/application_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/cp437.h"
#include "forms/application_file.h"

namespace desk {

namespace {

namespace fs = std::filesystem;

struct Directory_Entry {
    fs::path path;
    fs::file_time_type modified;
};

void Add_File(Application_List& list, const std::string& path) {
    const std::string file_name = fs::path(path).filename().string();
    const forms::Form_Definition* form = forms::Form_Of_File(file_name);
    if (form == nullptr) {
        // A name mistyped says so, rather than that it is named wrong.
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error)))
            list.refused.push_back(path + ": cannot be read: " + std::strerror(ENOENT));
        else
            list.refused.push_back(path + ": not an application: the name ends in none of " +
                                   forms::Known_Suffixes());
        return;
    }
    std::string bytes;
    std::string fault = Read_File_Bytes(path, bytes);
    std::vector<std::string> answers;
    if (fault.empty()) fault = forms::Read_Answers(*form, bytes, answers);
    if (!fault.empty()) {
        list.refused.push_back(path + ": " + fault);
        return;
    }
    list.applications.push_back({path, {Screen_Name(file_name), form, std::move(answers)}});
}

// Newest first; files saved in the same instant by name, so the order
// never depends on the directory's.
bool Shown_Before(const Directory_Entry& a, const Directory_Entry& b) {
    if (a.modified != b.modified) return a.modified > b.modified;
    return a.path.filename() < b.path.filename();
}

void Add_Directory(Application_List& list, const std::string& name) {
    std::error_code error;
    fs::directory_iterator it(name, error);
    std::vector<Directory_Entry> entries;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        if (forms::Form_Of_File(it->path().filename().string()) == nullptr) continue;
        std::error_code time_error;
        const fs::file_time_type modified = it->last_write_time(time_error);
        entries.push_back({it->path(), time_error ? fs::file_time_type::min() : modified});
    }
    if (error) {
        list.refused.push_back(name + ": cannot be read: " + error.message());
        return;
    }
    if (entries.empty()) {
        list.empty_directories.push_back(name);
        return;
    }
    std::sort(entries.begin(), entries.end(), Shown_Before);
    for (const Directory_Entry& entry : entries)
        Add_File(list, entry.path.string());
}

}  // namespace

Application_List Read_Applications(const std::vector<std::string>& names) {
    Application_List list;
    for (const std::string& name : names) {
        std::error_code error;
        if (fs::is_directory(name, error)) {
            Add_Directory(list, name);
        } else {
            Add_File(list, name);
        }
    }
    return list;
}

std::string Read_File_Bytes(const std::string& path, std::string& bytes) {
    bytes.clear();
    // Non-blocking, so a FIFO named like an application cannot hold the
    // viewer; it is refused below as what it is.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
    struct stat info {};
    std::string fault;
    if (fstat(fd, &info) != 0) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        fault = S_ISDIR(info.st_mode) ? "is a directory" : "is not a regular file";
    }
    std::array<char, 4096> chunk{};
    while (fault.empty()) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fault = std::string("cannot be read: ") + std::strerror(errno);
        if (got <= 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        if (bytes.size() > Largest_Read)
            fault = "is larger than any application (over " + std::to_string(Largest_Read / 1024) + " KiB)";
    }
    close(fd);
    if (!fault.empty()) bytes.clear();
    return fault;
}

std::string Screen_Name(const std::string& host_name) {
    std::string shown;
    std::size_t at = 0;
    while (at < host_name.size()) {
        const std::optional<char32_t> u = data::Next_Code_Point(host_name, at);
        const std::optional<uint8_t> code = u ? data::Cp437_From_Unicode(*u) : std::nullopt;
        shown += code && *code >= 0x20 ? static_cast<char>(*code) : '?';
    }
    return shown;
}

}  // namespace desk
