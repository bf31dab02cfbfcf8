/*
 * Writes timestamped lines for a session and turns the machine's trace records of closed and
 * refused files into such lines. The trace sink is a plain function, so the log it writes to and
 * the callback it tells sit in file-wide variables: one log is watched at a time, the latest to
 * call Watch_Saves. Until Open has set a stream, Line drops its text.
 */
#include "frontends/session/session_log.h"

#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <utility>

#include "platform/files.h"
#include "platform/trace.h"

namespace frontends {

namespace {

Session_Log* Watched = nullptr;
std::function<void(const std::string&)> Told_Saved;

int64_t Value_Of(const platform::Trace_Record& record, std::string_view name) {
    for (const auto& [key, value] : record.values) {
        if (key == name) return value;
    }
    return 0;
}

// The name a file closed whole was saved under (on a board, perhaps not
// the one it was created for); a refused one, the name it was for.
void Save_Sink(const platform::Trace_Record& record) {
    if (Watched == nullptr) return;
    if (record.ev == "file_close") {
        Watched->Line("saved " + record.text);
        if (Told_Saved) Told_Saved(record.text);
    } else if (record.ev == "file_refused") {
        const int err = static_cast<int>(Value_Of(record, "errno"));
        Watched->Line("refused " + record.text + ": " + platform::Refusal_Reason(err, record.text));
    }
}

// Compares device and inode, so two descriptors of one file match though their numbers differ; a
// failed fstat counts as different.
bool Same_File(int a, int b) {
    struct stat sa {
    }, sb{};
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace

bool Session_Log::Open(const std::string& path, int connection_fd, std::string& reason) {
    if (path.empty()) {
        // Where standard error is the caller's connection or the same file as standard output, no
        // stream is set: Open still succeeds and Line writes nothing.
        if (!Same_File(STDERR_FILENO, connection_fd) && !Same_File(STDERR_FILENO, STDOUT_FILENO))
            file_ = stderr;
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
    // Destroying a log that is not the watched one leaves the current sink in place.
    if (Watched == this) {
        platform::Set_Trace_Sink(nullptr);
        Watched = nullptr;
        Told_Saved = nullptr;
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
    // A newline in a file name becomes '?', which keeps one event on one line.
    for (const char c : text)
        line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    line += '\n';
    std::fputs(line.c_str(), file_);
    std::fflush(file_);
}

void Session_Log::Watch_Saves(std::function<void(const std::string& name)> saved) {
    Watched = this;
    Told_Saved = std::move(saved);
    platform::Set_Trace_Sink(Save_Sink);
}

}  // namespace frontends
