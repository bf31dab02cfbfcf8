// One line per event of a caller's session: its start (node and alias from
// the drop file), each file saved, its end and why. To a file, or to
// standard error where that is not the caller's connection.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace frontends {

class Session_Log {
public:
    // `path` empty: standard error, unless `connection_fd` is standard error.
    // False with a reason when the file cannot be opened.
    bool Open(const std::string& path, int connection_fd, std::string& reason);
    ~Session_Log();

    void Line(std::string_view text);
    // Follows the machine's trace: "saved NAME" for each file closed whole
    // (and `saved` is told its name), "refused NAME: REASON" for each save
    // the file system or the board's limit refused.
    void Watch_Saves(std::function<void(const std::string& name)> saved = {});

private:
    FILE* file_ = nullptr;
    bool own_ = false;
};

}  // namespace frontends
