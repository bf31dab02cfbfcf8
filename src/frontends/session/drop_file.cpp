/*
 * Turns a drop file into a Drop_File, or into a message that points at the line at fault.
 * Read_Drop_File loads the text, picks the parser by the file's name and then checks the socket
 * handle, if there is one. Both parsers split the text into trimmed lines and fetch them by
 * 1-based number through a Line_Reader, which writes the fault they hand back. They stop at the
 * first failure, so a refused file can leave the result partly filled.
 */
#include "frontends/session/drop_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace frontends {

namespace {

// A drop file is a few hundred bytes; a larger one is not a drop file.
constexpr std::size_t Longest_Drop_File = 64 * 1024;
// The node's line, the last one read, so a shorter file is refused.
constexpr int Door32_Lines = 11;
constexpr int Door_Sys_Needed = 21;  // up to the page length
// Optional: a file that ends before this line is still accepted.
constexpr int Door_Sys_Alias_Line = 36;

// The views point into the caller's text, which must outlive them. Blank lines are kept, since the
// fields go by line number, but a final newline adds no line: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string_view> Lines_Of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.remove_suffix(1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Reads the lines one by one, remembering the first fault.
struct Line_Reader {
    // Both members refer to the parser's own objects, so a reader must not outlive the call that
    // made it.
    const std::vector<std::string_view>& lines;
    Drop_Fault& fault;

    bool Has(int line) {
        if (line <= static_cast<int>(lines.size())) return true;
        // The first line the file lacks, whichever one was wanted.
        fault = {static_cast<int>(lines.size()) + 1,
                 "missing (the file has " + std::to_string(lines.size()) + " lines)"};
        return false;
    }
    bool Text(int line, std::string& out) {
        if (!Has(line)) return false;
        out = std::string(lines[static_cast<std::size_t>(line - 1)]);
        return true;
    }
    // The type comes from the output and both bounds together, so they must agree; that is why the
    // baud rate's bounds are written as longs. The output changes only on success.
    template <typename Number>
    bool Whole(int line, const char* what, Number& out, Number low, Number high) {
        if (!Has(line)) return false;
        const std::string_view text = lines[static_cast<std::size_t>(line - 1)];
        Number value{};
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The number must fill the whole line: from_chars stops at the first character it cannot
        // use, so without the end test "30 min" would pass as 30. It takes no leading plus sign
        // either.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < low ||
            value > high) {
            fault = {line, std::string(what) + " \"" + std::string(text.substr(0, 40)) +
                               "\" is not a number from " + std::to_string(low) + " to " +
                               std::to_string(high)};
            return false;
        }
        out = value;
        return true;
    }
};

bool Equal_No_Case(std::string_view a, std::string_view b) {
    // Given both ends, std::equal also compares the lengths, so a mere prefix does not match. The
    // casts are needed because tolower is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// "COM0:" is a local caller, "COM1:".. a serial port.
bool Port_Of(Line_Reader& reader, Comm_Type& comm) {
    std::string port;
    if (!reader.Text(1, port)) return false;
    if (port.size() < 4 || !Equal_No_Case(std::string_view(port).substr(0, 3), "com")) {
        reader.fault = {1, "the port \"" + port.substr(0, 40) + "\" is not COM0: to COM99:"};
        return false;
    }
    // Looking at two characters tells "COM0:" from a port such as "COM10:", whose "10" makes it
    // serial.
    comm = port.substr(3, 2) == "0:" || port.substr(3) == "0" ? Comm_Type::Local : Comm_Type::Serial;
    return true;
}

}  // namespace

bool Is_Door_Sys(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    // Only the last path component counts, and all of it: "/bbs/Door.Sys" matches, "door.sys.bak"
    // does not.
    return Equal_No_Case(slash == std::string_view::npos ? path : path.substr(slash + 1), "door.sys");
}

bool Parse_Door32(std::string_view text, Drop_File& drop, Drop_Fault& fault) {
    const std::vector<std::string_view> lines = Lines_Of(text);
    Line_Reader reader{lines, fault};
    int comm = 0;
    // The range 0 to 2 is what makes the cast to Comm_Type below name a real enumerator.
    if (!reader.Whole(1, "the comm type", comm, 0, 2)) return false;
    drop.comm = static_cast<Comm_Type>(comm);
    if (drop.comm == Comm_Type::Serial) {
        fault = {1, "comm type 1 (a serial port) is not supported: use 2 (telnet) or 0 (local)"};
        return false;
    }
    int handle = -1;
    if (!reader.Whole(2, "the comm handle", handle, 0, 1 << 20)) return false;
    // A local caller's handle must still be a number in range, but it is dropped, so standard
    // input and output are used.
    drop.handle = drop.comm == Comm_Type::Telnet ? handle : -1;
    return reader.Whole(3, "the baud rate", drop.baud, 0L, 100'000'000L) && reader.Text(4, drop.bbs_name) &&
           reader.Has(5) && reader.Text(6, drop.real_name) && reader.Text(7, drop.alias) && reader.Has(8) &&
           reader.Whole(9, "the minutes left", drop.minutes_left, 0, 1'000'000) &&
           reader.Whole(10, "the emulation", drop.emulation, 0, 99) &&
           reader.Whole(Door32_Lines, "the node", drop.node, 0, 1'000'000);
}

bool Parse_Door_Sys(std::string_view text, Drop_File& drop, Drop_Fault& fault) {
    const std::vector<std::string_view> lines = Lines_Of(text);
    Line_Reader reader{lines, fault};
    Comm_Type comm = Comm_Type::Local;
    if (!Port_Of(reader, comm)) return false;
    // A serial port is accepted here, unlike in Parse_Door32: the handle stays -1, so the port
    // itself is never opened.
    drop.comm = comm == Comm_Type::Local ? Comm_Type::Local : Comm_Type::Telnet;
    drop.handle = -1;
    if (!reader.Whole(4, "the node", drop.node, 0, 1'000'000) || !reader.Text(10, drop.real_name) ||
        !reader.Whole(19, "the minutes left", drop.minutes_left, 0, 1'000'000) ||
        !reader.Whole(Door_Sys_Needed, "the page length", drop.page_length, 0, 1000)) {
        return false;
    }
    drop.alias = drop.real_name;
    if (static_cast<int>(lines.size()) >= Door_Sys_Alias_Line && !lines[Door_Sys_Alias_Line - 1].empty())
        drop.alias = std::string(lines[Door_Sys_Alias_Line - 1]);
    return true;
}

bool Read_Drop_File(const std::string& path, Drop_File& drop, std::string& message) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        message = path + ": cannot be read";
        return false;
    }
    // One byte more than the limit is asked for, so an oversized file shows itself without being
    // read whole. A shorter file ends the read early, and gcount gives its true length.
    std::string text(Longest_Drop_File + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > Longest_Drop_File) {
        message = path + ": longer than any drop file";
        return false;
    }
    Drop_Fault fault;
    const bool door_sys = Is_Door_Sys(path);
    if (!(door_sys ? Parse_Door_Sys(text, drop, fault) : Parse_Door32(text, drop, fault))) {
        message = path + " line " + std::to_string(fault.line) + ": " + fault.what;
        return false;
    }
    struct stat status {};
    // Only a telnet DOOR32.SYS leaves a handle of 0 or more. The number means something only if
    // this process inherited the descriptor, so one that is closed or belongs to a plain file is
    // refused before the session uses it.
    if (drop.handle >= 0 && (fstat(drop.handle, &status) != 0 || !S_ISSOCK(status.st_mode))) {
        message = path + " line 2: the comm handle " + std::to_string(drop.handle) + " is not an open socket";
        return false;
    }
    return true;
}

}  // namespace frontends
