// The drop file a board writes for a door: who the caller is, how long they
// may stay, and which connection to talk over. DOOR32.SYS names the
// connection; DOOR.SYS (31 or 52 lines) leaves it on standard input and
// output.
#pragma once

#include <string>
#include <string_view>

namespace frontends {

enum class Comm_Type : uint8_t { Local = 0, Serial = 1, Telnet = 2 };

struct Drop_File {
    Comm_Type comm = Comm_Type::Local;
    int handle = -1;  // DOOR32.SYS: the inherited socket; -1 standard input and output
    long baud = 0;
    std::string bbs_name;
    std::string real_name, alias;
    int minutes_left = 0;  // 0: no limit given
    int emulation = 1;     // 0 ASCII, 1 ANSI, ...
    int node = 0;
    int page_length = 0;  // DOOR.SYS: the caller's screen rows; 0 not given
};

// What is wrong with a drop file, and where.
struct Drop_Fault {
    int line = 0;  // 1-based; 0 the file as a whole
    std::string what;
};

// The file is DOOR.SYS when its name (any case) says so, else DOOR32.SYS.
bool Is_Door_Sys(std::string_view path);

// Reads a drop file's text. False with the fault when a line is missing or
// cannot be used; comm type 1 (a serial port) is refused.
bool Parse_Door32(std::string_view text, Drop_File& drop, Drop_Fault& fault);
bool Parse_Door_Sys(std::string_view text, Drop_File& drop, Drop_Fault& fault);

// Reads `path` in its format, and checks a DOOR32.SYS socket handle is an
// open socket. The message names the file, the line and the fault.
bool Read_Drop_File(const std::string& path, Drop_File& drop, std::string& message);

}  // namespace frontends
