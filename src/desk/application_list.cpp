/*
 * Turns names of files and directories into a list of checked applications. A file passes the
 * suffix lookup and the selection, then Open_File reads it and notes its device and inode in
 * list.seen, then Add_Opened parses the answers and yields an application or a line in
 * list.refused. Read_Directory does this for a whole directory, sorting between reading and
 * parsing; Read_Arrivals repeats it on the same list and relies on list.seen to pass over what was
 * read before. The other helpers convert text to code page 437 and local times from and to text.
 */
#include "desk/application_list.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>

#include "data/cp437.h"
#include "data/shown_name.h"
#include "desk/decisions.h"
#include "forms/application_file.h"
#include "forms/form_catalogue.h"

namespace desk {

namespace {

namespace fs = std::filesystem;

// A file opened and read, before its answers are checked.
struct Opened {
    std::string path;
    std::string bytes;
    std::string fault;
    // All zero when the file could not be opened; Open_File takes st_ino 0 as that sign.
    struct stat info {};
};

Clock::time_point Modified(const struct stat& info) {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
}

bool Selected(const forms::Form_Definition* form, const Selection& selection) {
    return selection.form == nullptr || selection.form == form;
}

// Newest first; files saved in the same instant by name, so the order
// never depends on the directory's.
bool Shown_Before(const Opened& a, const Opened& b) {
    const auto ta = Modified(a.info), tb = Modified(b.info);
    if (ta != tb) return ta > tb;
    return fs::path(a.path).filename() < fs::path(b.path).filename();
}

// Reads the file; false when it is one already listed or outside the selection.
bool Open_File(Application_List& list, const std::string& path, const Selection& selection, Opened& opened) {
    opened.path = path;
    // A file listed already is not read again: a directory looked at anew
    // for arrivals reads only what is new.
    struct stat named {};
    // lstat, so that a link counts as itself and not as its target. A name that is gone goes on to
    // Read_File_Bytes, which words the reason.
    const bool exists = lstat(path.c_str(), &named) == 0;
    if (exists && list.seen.contains({named.st_dev, named.st_ino})) return false;
    opened.fault = Read_File_Bytes(path, opened.bytes, &opened.info);
    // What was opened, or (a link, a file gone) what the name is.
    const struct stat& what = opened.info.st_ino != 0 ? opened.info : named;
    // The inode is noted before the fault and the time are looked at, so a refused or too old file
    // is not read or reported again at the next look. The second test for a duplicate covers a
    // name that came to mean another file between lstat and open.
    if ((exists || opened.info.st_ino != 0) && !list.seen.insert({what.st_dev, what.st_ino}).second)
        return false;
    // A fault comes before the time test: with info all zero the time would be 1970, and a later
    // `since` would drop the file without a word.
    if (!opened.fault.empty()) return true;
    if (selection.since && Modified(opened.info) < *selection.since) return false;
    return true;
}

// Both callers have found a form for this file name already, so `form` is not tested for null
// here. `out` receives the application, while a refusal goes to the list itself.
void Add_Opened(Application_List& list, Opened& opened, std::vector<Listed_Application>& out) {
    const std::string file_name = fs::path(opened.path).filename().string();
    const forms::Form_Definition* form = forms::Form_Of_File(file_name);
    std::vector<std::string> answers;
    std::string fault = opened.fault;
    if (fault.empty()) fault = forms::Read_Answers(*form, opened.bytes, answers);
    if (!fault.empty()) {
        list.refused.push_back(data::Shown_Name(opened.path) + ": " + fault);
        return;
    }
    Listed_Application listed;
    listed.path = opened.path;
    listed.received = Modified(opened.info);
    listed.application.name = Screen_Name(file_name);
    listed.application.form = form;
    listed.application.answers = std::move(answers);
    listed.application.received = Status_Time(listed.received);
    listed.application.decision = Decision_Of_Place(opened.path);
    listed.application.note = Read_Note(opened.path);
    out.push_back(std::move(listed));
}

void Add_File(Application_List& list, const std::string& path, const Selection& selection) {
    const std::string file_name = fs::path(path).filename().string();
    const forms::Form_Definition* form = forms::Form_Of_File(file_name);
    if (form == nullptr) {
        // A name mistyped says so, rather than that it is named wrong.
        std::error_code error;
        if (!fs::exists(fs::symlink_status(path, error)))
            list.refused.push_back(data::Shown_Name(path) + ": cannot be read: " + std::strerror(ENOENT));
        else
            list.refused.push_back(data::Shown_Name(path) +
                                   ": not an application: the name ends in none of " +
                                   forms::Known_Suffixes());
        return;
    }
    // Tested before the file is opened, so a form outside the selection is passed over even when
    // the file is missing.
    if (!Selected(form, selection)) return;
    Opened opened;
    if (Open_File(list, path, selection, opened)) Add_Opened(list, opened, list.applications);
}

// The directory's applications not yet seen, newest first.
std::vector<Listed_Application> Read_Directory(Application_List& list, const std::string& name,
                                               const Selection& selection, bool& any) {
    std::error_code error;
    fs::directory_iterator it(name, error);
    std::vector<Opened> files;
    any = false;
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const forms::Form_Definition* form = forms::Form_Of_File(it->path().filename().string());
        if (form == nullptr) continue;
        // Set before the selection is applied: a directory whose applications are all of another
        // form is not reported as empty.
        any = true;
        if (!Selected(form, selection)) continue;
        Opened opened;
        if (Open_File(list, it->path().string(), selection, opened)) files.push_back(std::move(opened));
    }
    std::vector<Listed_Application> added;
    if (error) {
        list.refused.push_back(data::Shown_Name(name) + ": cannot be read: " + error.message());
        any = true;
        return added;
    }
    // Sorted before parsing, so the refused lines come newest first as well.
    std::sort(files.begin(), files.end(), Shown_Before);
    for (Opened& opened : files)
        Add_Opened(list, opened, added);
    return added;
}

// Newest first holds within one directory; directories keep the order in which they were named.
void Add_Directory(Application_List& list, const std::string& name, const Selection& selection) {
    bool any = false;
    std::vector<Listed_Application> added = Read_Directory(list, name, selection, any);
    if (!any) list.empty_directories.push_back(data::Shown_Name(name));
    for (Listed_Application& listed : added)
        list.applications.push_back(std::move(listed));
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    for (char& ch : lower)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    return lower;
}

std::string Format(Clock::time_point time, const char* format) {
    const std::tm local = Local_Time(time);
    std::array<char, 64> text{};
    const std::size_t length = std::strftime(text.data(), text.size(), format, &local);
    return std::string(text.data(), length);
}

}  // namespace

Application_List Read_Applications(const std::vector<std::string>& names, const Selection& selection) {
    Application_List list;
    for (const std::string& name : names) {
        std::error_code error;
        // is_directory follows links and is false on an error, so a linked directory is read,
        // while a missing name falls to Add_File, which reports it.
        if (fs::is_directory(name, error)) {
            Add_Directory(list, name, selection);
        } else {
            Add_File(list, name, selection);
        }
    }
    return list;
}

std::size_t Read_Arrivals(Application_List& list, const std::string& directory, const Selection& selection) {
    bool any = false;
    std::vector<Listed_Application> added = Read_Directory(list, directory, selection, any);
    // The new ones go in front, so they are at indices 0 to count - 1 when this returns, which
    // Board_Desk::Arrivals relies on. Moving from the elements leaves added.size() as it was.
    list.applications.insert(list.applications.begin(), std::make_move_iterator(added.begin()),
                             std::make_move_iterator(added.end()));
    return added.size();
}

std::string Read_File_Bytes(const std::string& path, std::string& bytes, struct stat* opened_info) {
    bytes.clear();
    // Non-blocking, so a FIFO named like an application cannot hold the
    // viewer; it is refused below as what it is. A link is never followed:
    // what a board's directory holds is the board's, not what a name points at.
    const int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ELOOP) return "is a symbolic link, not an application file";
    if (fd < 0) return std::string("cannot be read: ") + std::strerror(errno);
    struct stat info {};
    std::string fault;
    // The type is taken from the open descriptor, not from the path, so what is tested is what
    // gets read.
    if (fstat(fd, &info) != 0) {
        fault = std::string("cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(info.st_mode)) {
        fault = S_ISDIR(info.st_mode)    ? "is a directory"
                : S_ISFIFO(info.st_mode) ? "is a FIFO, not a regular file"
                                         : "is not a regular file";
    }
    // Filled also for a file refused by its type, so Open_File can note its inode; when open
    // failed the caller's struct stays untouched.
    if (opened_info != nullptr) *opened_info = info;
    std::array<char, 4096> chunk{};
    while (fault.empty()) {
        const ssize_t got = read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fault = std::string("cannot be read: ") + std::strerror(errno);
        if (got <= 0) break;
        bytes.append(chunk.data(), static_cast<std::size_t>(got));
        // Tested after each chunk: 65536 bytes pass, 65537 are refused, and `bytes` grows past the
        // limit by at most one chunk of 4096.
        if (bytes.size() > Largest_Read)
            fault = "is larger than any application (over " + std::to_string(Largest_Read / 1024) + " KiB)";
    }
    close(fd);
    if (!fault.empty()) bytes.clear();
    return fault;
}

std::string Cp437_Of_Utf8(std::string_view utf8) {
    std::string shown;
    std::size_t at = 0;
    while (at < utf8.size()) {
        // Next_Code_Point moves `at` forward, so one code point gives one character whatever its
        // length: the three bytes of a euro sign become a single "?".
        const std::optional<char32_t> u = data::Next_Code_Point(utf8, at);
        const std::optional<uint8_t> code = u ? data::Cp437_From_Unicode(*u) : std::nullopt;
        shown += code && *code >= 0x20 ? static_cast<char>(*code) : '?';
    }
    return shown;
}

std::string Screen_Name(const std::string& host_name) {
    return Cp437_Of_Utf8(data::Shown_Name(host_name));
}

const forms::Form_Definition* Form_Of_Kind(std::string_view kind) {
    // The table's names and suffixes are compared as they stand, so they have to be lower case to
    // match. In "-cod.zor" the dot is at 4, and substr(1, 3) leaves "cod".
    const std::string word = Lower(kind);
    for (const forms::Form_Entry& form : forms::Form_Table) {
        std::string_view suffix = form.definition->suffix;  // "-cod.zor"
        suffix = suffix.substr(1, suffix.find('.') - 1);    // "cod"
        if (word == form.name || word == suffix) return form.definition;
    }
    if (word == "distro") return &forms::Distro_Definition;
    return nullptr;
}

std::string Known_Kinds() {
    return "coder, courier, member, distro or hq";
}

std::optional<Clock::time_point> Parse_Local_Time(std::string_view text) {
    std::tm local{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char separator = 0;
    int used = 0;
    const std::string copy(text);
    // %n stores how far the scan got and does not count as a field: "2027-01-03" gives 3 fields
    // and used 10, "2027-01-03T21:40" gives 6 and 16, with ":07" added 7 and 19. An hour without
    // minutes gives 5 and is turned down; text left over makes `used` differ from the length.
    const int fields = std::sscanf(copy.c_str(), "%4d-%2d-%2d%n%c%2d:%2d%n:%2d%n", &year, &month, &day, &used,
                                   &separator, &hour, &minute, &used, &second, &used);
    const bool day_only = fields == 3;
    const bool with_time = (fields == 6 || fields == 7) && (separator == 'T' || separator == ' ');
    if ((!day_only && !with_time) || static_cast<std::size_t>(used) != copy.size()) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60)
        return std::nullopt;
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime find out whether summer time applies on that day.
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    // mktime carries impossible days into the next month: 2027-02-30 becomes 2 March, tm_mday is 2
    // instead of 30, and the text is refused.
    if (seconds == static_cast<std::time_t>(-1) || local.tm_mday != day) return std::nullopt;
    return Clock::from_time_t(seconds);
}

std::tm Local_Time(Clock::time_point time) {
    const std::time_t seconds = Clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string Iso_Time(Clock::time_point time) {
    std::string text = Format(time, "%Y-%m-%dT%H:%M:%S%z");  // ...+0100
    // Of 24 characters the last two are the offset's minutes: the colon goes in at 22, turning
    // +0100 into +01:00. The size test covers an empty text from Format.
    if (text.size() >= 5) text.insert(text.size() - 2, ":");
    return text;
}

std::string Short_Time(Clock::time_point time) {
    return Format(time, "%Y-%m-%d %H:%M");
}

std::string Status_Time(Clock::time_point time) {
    // The month in letters of its own, whatever the locale: the day is never
    // taken for the month, and the row stays code page 437.
    constexpr std::array<std::string_view, 12> Months = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::tm local = Local_Time(time);
    return std::to_string(local.tm_mday) + " " + std::string(Months[static_cast<std::size_t>(local.tm_mon)]) +
           " " + std::to_string(local.tm_year + 1900) + " " + Format(time, "%H:%M");
}

}  // namespace desk
