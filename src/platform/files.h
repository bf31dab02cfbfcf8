// Text files in the current directory, with DOS error numbers. A file is
// written to a temporary file beside it and renamed over the old one on
// close, so a failed save leaves any earlier file whole and a planted link
// is replaced, not followed. The DOS name is turned into a host name that
// always stays in the current directory (see Host_File_Name).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// DOS error numbers as the runtime reports them.
enum Dos_Error : uint16_t {
    Dos_Ok = 0,
    Dos_File_Not_Found = 2,
    Dos_Path_Not_Found = 3,
    Dos_Too_Many_Open_Files = 4,
    Dos_Access_Denied = 5,
    Dos_Invalid_Handle = 6,
    Dos_Disk_Write_Error = 101,
    Dos_File_Not_Open = 103,
};

struct Text_File {
    int fd = -1;            // the temporary file while open
    std::string host_name;  // the final name in the current directory
    std::string temp_name;
    std::string pending;  // lines written, not yet on disk
};

// The host file name for a DOS name (bytes of code page 437): "/", "\",
// NUL and control characters become "_", code page 437 letters their UTF-8
// form; a name that would start with "." or "-" (or be empty) starts with
// "_" instead, so it is never hidden, never an option, never leaves the
// directory.
std::string Host_File_Name(std::string_view dos_name);

// The name with its number, for a name that is taken: NAME~N-SUFFIX, the
// mark before the last "-" (a form's suffix), else before the extension,
// else at the end; number 1 is the name itself.
std::string Numbered_Name(const std::string& name, int number);

// Moves `temp` to the first free name of `name`'s numbered names, in
// `directory` (the current one when empty); nothing that is there (a file,
// a planted link) is replaced or followed. 0 and the name taken, or the errno.
int Claim_Free_Name(const std::string& temp, const std::string& name, std::string& taken,
                    const std::string& directory = {});

// Whether a save may replace a file of the same name (the default, one
// person saving their own file again), or never does: on a board, where one
// directory collects every caller's applications, a save whose name is
// taken goes to the first free of NAME~2-SUFFIX, NAME~3-SUFFIX, ... (the
// mark before the name's last "-", else before its extension), claimed
// atomically, so two saving at once both keep whole files. Keeping them, a
// second save of one name replaces the file this run made for it (still
// the one it wrote), and a run makes at most Board_File_Limit new files.
// Each call starts the count again.
void Keep_Existing_Files(bool keep);

// New files one caller may make on a board: one application of each of
// the five forms. Saving a form again under the same handle replaces the
// caller's own file and makes none.
constexpr int Board_File_Limit = 5;
// The reason a refused save gives (the trace's file_refused carries it as
// its errno) when a run on a board has made its Board_File_Limit files.
constexpr int Over_File_Limit = -1;

// Why a save of `host_name` was refused, in words for a log: "disk full",
// "read-only", "directory missing", "all names of SHAD taken", the board's
// limit, else the host's own words for `err`.
std::string Refusal_Reason(int err, std::string_view host_name);

// Assign + Rewrite: creates (replacing) the file. Returns the DOS error.
uint16_t File_Rewrite(Text_File& file, std::string_view dos_name);
// Writeln: the bytes unchanged, then CR LF.
uint16_t File_Write_Line(Text_File& file, std::string_view line);
// Close: flushes, and renames the temporary file over the final name (or,
// keeping existing files, to the first free name).
uint16_t File_Close(Text_File& file);
// Drops a file whose writing failed; the temporary file is removed.
void File_Abandon(Text_File& file);

// Removes this user's temporary files in the current directory that a
// save killed half way left behind (.NAME.tmp-XXXXXX), once they are at
// least `age_s` seconds old; a save's own lasts only while it writes.
// Returns how many went.
int Remove_Stale_Temporaries(uint64_t age_s);

// The DOS error number for a host errno value.
uint16_t Dos_Error_From_Errno(int err);

// A short English reason for a DOS error ("access denied").
std::string_view Dos_Error_Text(uint16_t error);

}  // namespace platform
