/*
 * Keeps a decision as the place of a file: moving it into accepted/ or rejected/ decides, moving
 * it back undoes. The free functions work on paths and the disk; Board_Desk puts ids over them, so
 * the viewer gets copies with an id while paths_ holds where each file is now. Faults come back as
 * text, empty for success, and the desk's state changes after the disk has. inotify tells Arrivals
 * that something changed, and the watched directories are then read again through the shared list.
 */
#include "desk/decisions.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "data/cp437.h"
#include "data/shown_name.h"
#include "platform/files.h"

namespace desk {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view Accepted_Place = "accepted";
constexpr std::string_view Rejected_Place = "rejected";
constexpr std::string_view Note_Suffix = ".note";
constexpr std::size_t Longest_Note = 4096;

std::string Parent_Of(const std::string& path) {
    // A bare file name has an empty parent; "." keeps the paths built on it valid.
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? "." : parent.string();
}

std::string Place_Name(forms::Decision decision) {
    return std::string(decision == forms::Decision::Accepted ? Accepted_Place : Rejected_Place);
}

// A fault for the prompt row: its names are UTF-8, the screen is code page 437.
std::string On_Screen(const std::string& fault) {
    return Cp437_Of_Utf8(fault);
}

// The note follows its file from `from` to `to`; one left there without a
// file is replaced.
void Move_Note(const std::string& from, const std::string& to) {
    const std::string note = from + std::string(Note_Suffix);
    struct stat info {};
    if (lstat(note.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        rename(note.c_str(), (to + std::string(Note_Suffix)).c_str());
}

// The first line of FILE.note (UTF-8), "" for none.
std::string Read_Note_Text(const std::string& path) {
    std::string bytes;
    if (!Read_File_Bytes(path + std::string(Note_Suffix), bytes).empty()) return {};
    bytes = bytes.substr(0, std::min(bytes.find('\n'), Longest_Note));
    if (!bytes.empty() && bytes.back() == '\r') bytes.pop_back();
    return bytes;
}

}  // namespace

forms::Decision Decision_Of_Place(const std::string& path) {
    const std::string place = fs::path(Parent_Of(path)).filename().string();
    if (place == Accepted_Place) return forms::Decision::Accepted;
    if (place == Rejected_Place) return forms::Decision::Rejected;
    return forms::Decision::Undecided;
}

std::string Board_Directory(const std::string& path) {
    const std::string parent = Parent_Of(path);
    // board/accepted/x-cod.zor has the parent board/accepted and so gives board; a file in board
    // itself gives board at once.
    if (Decision_Of_Place(path) == forms::Decision::Undecided) return parent;
    return Parent_Of(parent);
}

std::string Move_Application(const std::string& path, forms::Decision decision, std::string& moved_to) {
    const std::string board = Board_Directory(path);
    const std::string target =
        decision == forms::Decision::Undecided ? board : (fs::path(board) / Place_Name(decision)).string();
    if (decision != forms::Decision::Undecided && mkdir(target.c_str(), 0755) != 0 && errno != EEXIST)
        return "cannot make " + data::Shown_Name(target) + ": " + std::strerror(errno);
    const std::string name = fs::path(path).filename().string();
    if (const int error = platform::Claim_Free_Name(path, name, moved_to, target); error != 0)
        return "cannot move " + data::Shown_Name(name) + " into " + data::Shown_Name(target) + ": " +
               std::strerror(error);
    // After the file, and to moved_to rather than the wanted name: the file may have been given
    // another name because its own was taken.
    Move_Note(path, moved_to);
    return {};
}

std::string Read_Note(const std::string& path) {
    return Cp437_Of_Utf8(Read_Note_Text(path));
}

std::string Write_Note(const std::string& path, std::string_view utf8_note) {
    const std::string note = path + std::string(Note_Suffix);
    if (utf8_note.empty()) {
        if (unlink(note.c_str()) != 0 && errno != ENOENT)
            return "cannot remove " + data::Shown_Name(note) + ": " + std::strerror(errno);
        return {};
    }
    // In the note's own directory, so that the rename stays on one file system and replaces the
    // old note in one step.
    std::string temp = (fs::path(Parent_Of(path)) / ".note.tmp-XXXXXX").string();
    const int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return "cannot write " + data::Shown_Name(note) + ": " + std::strerror(errno);
    const std::string line = std::string(utf8_note) + "\n";
    // mkostemp makes the file 0600, hence fchmod; fsync comes before the rename so that the name
    // does not come to stand for data not yet on disk.
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) &&
                         fchmod(fd, 0644) == 0 && fsync(fd) == 0;
    // Saved at once, since close and unlink may change errno.
    const int error = errno;
    close(fd);
    if (!written || rename(temp.c_str(), note.c_str()) != 0) {
        const int why = written ? errno : error;
        unlink(temp.c_str());
        return "cannot write " + data::Shown_Name(note) + ": " + std::strerror(why);
    }
    return {};
}

// The list is held by reference: it has to outlive the desk, and Arrivals adds to it. With nothing
// to watch, or inotify unavailable, inotify_ stays negative and Arrivals returns nothing.
Board_Desk::Board_Desk(Application_List& list, Selection selection, std::vector<std::string> watched,
                       bool follow_while_waiting)
    : list_(list), selection_(selection), watched_(std::move(watched)), follow_(follow_while_waiting) {
    for (Listed_Application& listed : list_.applications)
        Number(listed);
    if (watched_.empty()) return;
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (inotify_ < 0) return;
    // A file saved in place reports its closing, one renamed into the directory its arrival; mere
    // creation is not watched, as the file is still empty then.
    for (const std::string& directory : watched_)
        inotify_add_watch(inotify_, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO);
}

void Board_Desk::Number(Listed_Application& listed) {
    listed.application.id = next_id_++;
    paths_[listed.application.id] = listed.path;
}

Board_Desk::~Board_Desk() {
    if (inotify_ >= 0) close(inotify_);
}

std::vector<forms::Application> Board_Desk::Applications() const {
    std::vector<forms::Application> shown;
    for (const Listed_Application& listed : list_.applications)
        shown.push_back(listed.application);
    return shown;
}

std::string Board_Desk::Decide(forms::Application& application, forms::Decision decision) {
    const auto found = paths_.find(application.id);
    if (found == paths_.end()) return "this application is not on the desk";
    const std::string from = found->second;
    if (Decision_Of_Place(from) == decision) return "already " + Place_Name(decision);
    std::string to;
    if (std::string fault = Move_Application(from, decision, to); !fault.empty()) return On_Screen(fault);
    // Reached after the move succeeded, so a failure leaves desk and application as they were.
    // application.decision is saved before the line below overwrites it, and one Move is kept, so
    // Undo reaches back a single step.
    last_ = Move{application.id, from, to, application.decision};
    found->second = to;
    application.decision = decision;
    application.name = Screen_Name(fs::path(to).filename().string());
    return {};
}

std::string Board_Desk::Undo(std::size_t& id, forms::Application& restored) {
    if (!last_) return "nothing to undo";
    const auto found = paths_.find(last_->id);
    if (found == paths_.end() || found->second != last_->to) return "nothing to undo";
    // Back to the very name it had, unless that has been taken meanwhile.
    const std::string directory = Parent_Of(last_->from);
    std::string back;
    if (const int error =
            platform::Claim_Free_Name(last_->to, fs::path(last_->from).filename().string(), back, directory);
        error != 0)
        return On_Screen("cannot move " + data::Shown_Name(last_->to) + " back: " + std::strerror(error));
    Move_Note(last_->to, back);
    found->second = back;
    id = last_->id;
    restored.decision = last_->before;
    restored.name = Screen_Name(fs::path(back).filename().string());
    // A second Undo finds nothing; a failed one returned earlier and kept last_, so it can be
    // tried again.
    last_.reset();
    return {};
}

std::string Board_Desk::Keep_Note(forms::Application& application, std::string_view note) {
    const auto found = paths_.find(application.id);
    if (found == paths_.end()) return "this application is not on the desk";
    std::string utf8;
    // The viewer's note is in code page 437, the file in UTF-8. The cast keeps bytes from 0x80 up
    // from becoming negative indices where char is signed.
    for (const char ch : note)
        data::Append_Utf8(utf8, data::Cp437_Unicode[static_cast<uint8_t>(ch)]);
    if (std::string fault = Write_Note(found->second, utf8); !fault.empty()) return On_Screen(fault);
    application.note = std::string(note);
    return {};
}

std::vector<forms::Application> Board_Desk::Arrivals() {
    std::vector<forms::Application> arrived;
    if (inotify_ < 0) return arrived;
    std::array<char, 4096> events{};
    bool any = false;
    // The events are drained, not parsed: they say that something changed, and reading the
    // directories finds out what. The descriptor is non-blocking, so read fails when the queue is
    // empty and ends the loop.
    while (read(inotify_, events.data(), events.size()) > 0)
        any = true;
    if (!any) return arrived;
    for (const std::string& directory : watched_) {
        const std::size_t count = Read_Arrivals(list_, directory, selection_);
        for (std::size_t i = 0; i < count; ++i) {
            // Read_Arrivals put the new ones at the front; they are numbered before the next
            // directory pushes them back. A file that Undo moved back here also raises an event,
            // but its inode is in list.seen, so it is not taken for an arrival.
            Number(list_.applications[i]);
            arrived.push_back(list_.applications[i].application);
        }
    }
    return arrived;
}

}  // namespace desk
