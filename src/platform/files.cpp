#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "data/cp437.h"
#include "platform/trace.h"

namespace platform {

namespace {

// Longer host names get a fixed temporary name, so the temporary one never
// runs past the host's name length limit.
constexpr std::size_t Max_Name_In_Temp = 128;
// Keeping existing files, a name taken this often over gives up.
constexpr int Most_Free_Name_Tries = 9'999;

// Keeping existing files: what this run saved, by the name it asked for.
struct Own_File {
    std::string asked, taken;
    dev_t device = 0;
    ino_t inode = 0;
};

struct Board_Saves {
    bool keeping = false;
    std::vector<Own_File> own;
};

Board_Saves Board;

Own_File* Own_File_Of(const std::string& asked) {
    for (Own_File& own : Board.own) {
        if (own.asked == asked) return &own;
    }
    return nullptr;
}

mode_t Default_Mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
}

// Every refused save is traced with the name it was for and why.
uint16_t Fail(Text_File& file, int err) {
    Trace_Event("file_refused", {{"errno", err}}, file.host_name);
    File_Abandon(file);
    // A full directory is "access denied" on DOS, as the limit is here.
    return err == Over_File_Limit ? uint16_t{Dos_Access_Denied} : Dos_Error_From_Errno(err);
}

bool Write_All(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The rename is only durable once the directory itself reaches the disk.
void Sync_Current_Directory() {
    const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    fsync(dir);
    close(dir);
}

// Where a name's number goes: before the last "-" (a form's suffix), else
// before the extension, else at the end.
std::size_t Number_Mark(std::string_view name) {
    std::size_t at = name.rfind('-');
    if (at == std::string::npos || at == 0) at = name.rfind('.');
    if (at == std::string::npos || at == 0) at = name.size();
    return at;
}

// Puts `temp` over the file this run saved before under `own`'s name, when
// that is still the file it wrote (not moved away, nor since someone
// else's). False: it is not, and the save takes a free name instead.
bool Replace_Own_File(const std::string& temp, const Own_File& own) {
    struct stat there {};
    if (lstat(own.taken.c_str(), &there) != 0 || there.st_dev != own.device || there.st_ino != own.inode)
        return false;
    return rename(temp.c_str(), own.taken.c_str()) == 0;
}

// A temporary file's name: ".", a name, ".tmp-" and mkostemp's six letters
// and digits.
bool Is_Temporary_Name(std::string_view name) {
    constexpr std::string_view Mark = ".tmp-";
    constexpr std::size_t Letters = 6;
    if (name.size() < 1 + 1 + Mark.size() + Letters || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - Letters);
    if (name.substr(name.size() - Letters - Mark.size(), Mark.size()) != Mark) return false;
    for (const char c : tail) {
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!alnum) return false;
    }
    return true;
}

}  // namespace

int Claim_Free_Name(const std::string& temp, const std::string& name, std::string& taken,
                    const std::string& directory) {
    for (int number = 1; number <= Most_Free_Name_Tries; ++number) {
        const std::string numbered = Numbered_Name(name, number);
        const std::string candidate = directory.empty() ? numbered : directory + "/" + numbered;
        int result = -1;
        errno = EINVAL;
#ifdef RENAME_NOREPLACE
        result = renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE);
#endif
        // A file system (or a libc) without the no-replace rename takes a
        // hard link, which never replaces either.
        if (result != 0 && errno == EINVAL) {
            result = link(temp.c_str(), candidate.c_str());
            if (result == 0) unlink(temp.c_str());
        }
        if (result == 0) {
            taken = candidate;
            return 0;
        }
        if (errno != EEXIST) return errno;
    }
    return EEXIST;
}

std::string Numbered_Name(const std::string& name, int number) {
    if (number == 1) return name;
    const std::size_t at = Number_Mark(name);
    return name.substr(0, at) + "~" + std::to_string(number) + name.substr(at);
}

void Keep_Existing_Files(bool keep) {
    Board = Board_Saves{.keeping = keep, .own = {}};
}

std::string Refusal_Reason(int err, std::string_view host_name) {
    switch (err) {
        case Over_File_Limit:
            return "this caller has made " + std::to_string(Board_File_Limit) + " files, the most one may";
        case ENOSPC:
        case EDQUOT:
            return "disk full";
        case EROFS:
        case EACCES:
        case EPERM:
            return "read-only";
        case ENOENT:
        case ENOTDIR:
            return "directory missing";
        case EEXIST:
            return "all names of " + std::string(host_name.substr(0, Number_Mark(host_name))) + " taken";
        case EISDIR:
            return "a directory has that name";
        default:
            return std::strerror(err);
    }
}

int Remove_Stale_Temporaries(uint64_t age_s) {
    DIR* dir = opendir(".");
    if (dir == nullptr) return 0;
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* entry = readdir(dir)) {
        struct stat st {};
        if (!Is_Temporary_Name(entry->d_name) ||
            fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        const bool old = st.st_mtime <= now && static_cast<uint64_t>(now - st.st_mtime) >= age_s;
        if (S_ISREG(st.st_mode) && st.st_uid == geteuid() && old &&
            unlinkat(dirfd(dir), entry->d_name, 0) == 0)
            ++removed;
    }
    closedir(dir);
    return removed;
}

std::string Host_File_Name(std::string_view dos_name) {
    std::string name;
    for (char ch : dos_name) {
        const auto c = static_cast<uint8_t>(ch);
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) {
            name += '_';
        } else if (c >= 0x80) {
            data::Append_Utf8(name, data::Cp437_Unicode[c]);
        } else {
            name += ch;
        }
    }
    // Never hidden from a listing or a glob, never read as an option: "..",
    // "-rf" and an empty handle save as "_..-cou.zor", "_-rf-mem.zor", "_-cod.zor".
    if (name.empty() || name.front() == '.' || name.front() == '-') name = "_" + name;
    return name;
}

uint16_t File_Rewrite(Text_File& file, std::string_view dos_name) {
    if (file.fd >= 0) File_Close(file);
    file = Text_File{};
    file.host_name = Host_File_Name(dos_name);
    if (Board.keeping && Own_File_Of(file.host_name) == nullptr &&
        Board.own.size() >= static_cast<std::size_t>(Board_File_Limit))
        return Fail(file, Over_File_Limit);

    // DOS refuses to create a file over a directory.
    struct stat existing {};
    if (lstat(file.host_name.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) return Fail(file, EISDIR);

    const std::string base = file.host_name.size() <= Max_Name_In_Temp ? file.host_name : "appgen";
    std::string pattern = "." + base + ".tmp-XXXXXX";
    const int fd = mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return Fail(file, errno);
    file.fd = fd;
    file.temp_name = pattern;
    if (fchmod(fd, Default_Mode()) != 0) return Fail(file, errno);

    Trace_Event("file_create", {}, file.host_name);
    return Dos_Ok;
}

uint16_t File_Write_Line(Text_File& file, std::string_view line) {
    if (file.fd < 0) return Dos_File_Not_Open;
    file.pending.append(line);
    file.pending.append("\r\n");
    return Dos_Ok;
}

uint16_t File_Close(Text_File& file) {
    if (file.fd < 0) return Dos_File_Not_Open;
    if (!Write_All(file.fd, file.pending)) return Fail(file, errno);
    if (fsync(file.fd) != 0 && errno != EINVAL) return Fail(file, errno);
    struct stat written {};
    if (fstat(file.fd, &written) != 0) return Fail(file, errno);
    const int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0) return Fail(file, errno);
    std::string saved = file.host_name;
    if (Board.keeping) {
        Own_File* own = Own_File_Of(file.host_name);
        if (own != nullptr && Replace_Own_File(file.temp_name, *own)) {
            saved = own->taken;
        } else if (const int error = Claim_Free_Name(file.temp_name, file.host_name, saved); error != 0) {
            return Fail(file, error);
        }
        if (own == nullptr) own = &Board.own.emplace_back();
        *own = {.asked = file.host_name, .taken = saved, .device = written.st_dev, .inode = written.st_ino};
    } else if (rename(file.temp_name.c_str(), file.host_name.c_str()) != 0) {
        return Fail(file, errno);
    }
    Sync_Current_Directory();
    file = Text_File{};
    Trace_Event("file_close", {}, saved);
    return Dos_Ok;
}

void File_Abandon(Text_File& file) {
    if (file.fd >= 0) close(file.fd);
    if (!file.temp_name.empty()) unlink(file.temp_name.c_str());
    file = Text_File{};
}

uint16_t Dos_Error_From_Errno(int err) {
    switch (err) {
        case ENOENT:
            return Dos_File_Not_Found;
        case ENOTDIR:
            return Dos_Path_Not_Found;
        case EMFILE:
        case ENFILE:
            return Dos_Too_Many_Open_Files;
        case EBADF:
            return Dos_Invalid_Handle;
        case ENOSPC:
        case EDQUOT:
        case EIO:
        case EFBIG:
            return Dos_Disk_Write_Error;
        default:
            return Dos_Access_Denied;  // EACCES, EPERM, EROFS, EISDIR, EEXIST and the rest
    }
}

std::string_view Dos_Error_Text(uint16_t error) {
    switch (error) {
        case Dos_Ok:
            return "no error";
        case Dos_File_Not_Found:
            return "file not found";
        case Dos_Path_Not_Found:
            return "path not found";
        case Dos_Too_Many_Open_Files:
            return "too many open files";
        case Dos_Access_Denied:
            return "access denied";
        case Dos_Invalid_Handle:
            return "invalid handle";
        case Dos_Disk_Write_Error:
            return "disk write error";
        case Dos_File_Not_Open:
            return "file not open";
        default:
            return "input/output error";
    }
}

}  // namespace platform
