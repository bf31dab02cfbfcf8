#include "platform/files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "data/cp437.h"
#include "platform/trace.h"

namespace platform {

namespace {

// Longer host names get a fixed temporary name, so the temporary one never
// runs past the host's name length limit.
constexpr std::size_t Max_Name_In_Temp = 128;
// Keeping existing files, a name taken this often over gives up.
constexpr int Most_Free_Name_Tries = 9'999;

bool Keeping_Existing = false;

mode_t Default_Mode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0644 & ~mask;
}

uint16_t Fail(Text_File& file, int err) {
    File_Abandon(file);
    return Dos_Error_From_Errno(err);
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

// The name with its number: NAME~N-SUFFIX, the mark before the last "-"
// (a form's suffix), else before the extension, else at the end.
std::string Numbered_Name(const std::string& name, int number) {
    if (number == 1) return name;
    std::size_t at = name.rfind('-');
    if (at == std::string::npos || at == 0) at = name.rfind('.');
    if (at == std::string::npos || at == 0) at = name.size();
    return name.substr(0, at) + "~" + std::to_string(number) + name.substr(at);
}

// Moves `temp` to the first free name of `name`'s numbered names; nothing
// that is there (a file, a planted link) is replaced or followed. The name
// taken, or the errno.
int Claim_Free_Name(const std::string& temp, const std::string& name, std::string& taken) {
    for (int number = 1; number <= Most_Free_Name_Tries; ++number) {
        const std::string candidate = Numbered_Name(name, number);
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

}  // namespace

void Keep_Existing_Files(bool keep) {
    Keeping_Existing = keep;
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
    if (name.empty() || name == "." || name == "..") name = "_" + name;
    return name;
}

uint16_t File_Rewrite(Text_File& file, std::string_view dos_name) {
    if (file.fd >= 0) File_Close(file);
    file = Text_File{};
    file.host_name = Host_File_Name(dos_name);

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
    const int fd = file.fd;
    file.fd = -1;
    if (close(fd) != 0) return Fail(file, errno);
    std::string saved = file.host_name;
    if (Keeping_Existing) {
        if (const int error = Claim_Free_Name(file.temp_name, file.host_name, saved); error != 0)
            return Fail(file, error);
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
