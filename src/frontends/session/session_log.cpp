/*
 * Writes a session's events as stamped lines to a file opened for appending or to standard error.
 * Open picks the stream, and Line does nothing while none is set. Watch_Saves sends the platform's
 * trace through one pointer shared by this file, so the latest log to ask is the one told of saved
 * files.
 */
#include "frontends/session/session_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "platform/trace.h"

namespace frontends {

namespace {

Session_Log* Watched = nullptr;
// The name a file closed whole was saved under (on a board, perhaps not
// the one it was created for).
void Save_Sink(const platform::Trace_Record& record) {
    if (record.ev == "file_close" && Watched != nullptr) Watched->Line("saved " + record.text);
}

// Compares device and inode, since one connection can sit under two descriptor numbers. A failed
// fstat counts as different.
bool Same_File(int a, int b) {
    struct stat sa {
    }, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool Session_Log::Open(const std::string& path, int connection_fd, std::string& reason) {
    if (path.empty()) {
        if (!Same_File(STDERR_FILENO, connection_fd) && !Same_File(STDERR_FILENO, STDOUT_FILENO))
            file_ = stderr;
        // Success even with no stream chosen: the session then runs unlogged.
        return true;
    }
    file_ = std::fopen(path.c_str(), "ae");
    if (file_ == nullptr) {
        reason = path + ": the log cannot be opened";
        return false;
    }
    own_ = true;
    setvbuf(file_, nullptr, _IOLBF, 0);
    return true;
}

Session_Log::~Session_Log() {
    // A log that another has replaced as the watcher leaves the sink alone.
    if (Watched == this) {
        platform::Set_Trace_Sink(nullptr);
        Watched = nullptr;
    }
    if (own_) std::fclose(file_);
}

void Session_Log::Line(std::string_view text) {
    if (file_ == nullptr) return;
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &parts);
    // One write a line, so lines of sessions sharing a log never mix.
    std::string line = std::string(stamp) + " appgen[" + std::to_string(getpid()) + "] ";
    // A newline in the text becomes a question mark, so one call stays one line.
    for (const char c : text)
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    line += '\n';
    std::fputs(line.c_str(), file_);
    std::fflush(file_);
}

void Session_Log::Watch_Saves() {
    Watched = this;
    platform::Set_Trace_Sink(Save_Sink);
}

}  // namespace frontends
