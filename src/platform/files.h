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
// form; "." and ".." and an empty name become names that cannot leave the
// directory.
std::string Host_File_Name(std::string_view dos_name);

// Whether a save may replace a file of the same name (the default, one
// person saving their own file again), or never does: on a board, where one
// directory collects every caller's applications, a save whose name is
// taken goes to the first free of NAME~2-SUFFIX, NAME~3-SUFFIX, ... (the
// mark before the name's last "-", else before its extension), claimed
// atomically, so two saving at once both keep whole files.
void Keep_Existing_Files(bool keep);

// Assign + Rewrite: creates (replacing) the file. Returns the DOS error.
uint16_t File_Rewrite(Text_File& file, std::string_view dos_name);
// Writeln: the bytes unchanged, then CR LF.
uint16_t File_Write_Line(Text_File& file, std::string_view line);
// Close: flushes, and renames the temporary file over the final name (or,
// keeping existing files, to the first free name).
uint16_t File_Close(Text_File& file);
// Drops a file whose writing failed; the temporary file is removed.
void File_Abandon(Text_File& file);

// The DOS error number for a host errno value.
uint16_t Dos_Error_From_Errno(int err);

// A short English reason for a DOS error ("access denied").
std::string_view Dos_Error_Text(uint16_t error);

}  // namespace platform
