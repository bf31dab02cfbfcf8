// The applications named on the command line, read from disk: files, and
// directories (every application in one, newest first), each opened read
// only, never through a symbolic link, and checked against the form its
// name gives.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/form_viewer.h"

namespace desk {

using Clock = std::chrono::system_clock;

struct Listed_Application {
    std::string path;  // as named, or the directory's name joined to the file's
    forms::Application application;
    Clock::time_point received;  // the file's modification time: when the door saved it
};

// What to show of what is read: one kind of form, what arrived from a time on.
struct Selection {
    const forms::Form_Definition* form = nullptr;  // null: every form
    std::optional<Clock::time_point> since;
};

struct Application_List {
    std::vector<Listed_Application> applications;
    // One line each, without "appgen: ": the file (as Shown_Name shows it)
    // and what is wrong with it.
    std::vector<std::string> refused;
    // Directories without an application in them: not a fault.
    std::vector<std::string> empty_directories;
    // Every file read so far, by device and inode: a file named twice, or
    // reached both by its name and its directory, is listed once.
    std::set<std::pair<dev_t, ino_t>> seen;
};

// Every name in turn: a file is one application, a directory is every file
// in it whose name ends in a form's suffix, newest first by modification
// time (the same time: by name). Files outside `selection` are passed over
// without a word. Nothing is written, not even to the list.
Application_List Read_Applications(const std::vector<std::string>& names, const Selection& selection = {});

// Adds the files of `directory` not yet in `list.seen` (a file that arrived
// since), newest first; returns how many were added to the front.
std::size_t Read_Arrivals(Application_List& list, const std::string& directory, const Selection& selection);

// The one file's bytes: "" and `bytes` filled, or why it cannot be read.
// Opened read-only, never as a terminal and never through a symbolic link
// ("is a symbolic link"); only a regular file, at most Largest_Read bytes.
// `info` gets what the opened file is.
std::string Read_File_Bytes(const std::string& path, std::string& bytes, struct stat* info = nullptr);
constexpr std::size_t Largest_Read = 64 * 1024;

// A host file name in code page 437 for the PC's screen, escaped as
// Shown_Name escapes it; what the code page lacks shows as "?".
std::string Screen_Name(const std::string& host_name);
// UTF-8 text in code page 437 for the screen; what the code page lacks, and
// a control character, shows as "?".
std::string Cp437_Of_Utf8(std::string_view utf8);

// The form a word names: coder, courier, member, distro (or distribution
// site), hq (or headquarters board); case-blind. Null for none.
const forms::Form_Definition* Form_Of_Kind(std::string_view kind);
// "coder, courier, member, distro or hq", for a message.
std::string Known_Kinds();

// A day or a time of this machine's clock: YYYY-MM-DD, YYYY-MM-DDTHH:MM or
// YYYY-MM-DDTHH:MM:SS (a blank for the T will do). Nothing for anything else.
std::optional<Clock::time_point> Parse_Local_Time(std::string_view text);
// The time on this machine's clock, as its calendar says it.
std::tm Local_Time(Clock::time_point time);
// ISO 8601 with the local offset: "2027-01-03T21:40:07+01:00".
std::string Iso_Time(Clock::time_point time);
// For a listing: "2027-01-03 21:40".
std::string Short_Time(Clock::time_point time);
// For the status row: "3 Jan 2027 21:40".
std::string Status_Time(Clock::time_point time);

}  // namespace desk
