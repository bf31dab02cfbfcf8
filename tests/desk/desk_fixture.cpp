/*
 * Gives each test a directory of its own, made before the test and removed with its content
 * afterwards, in which Put writes files of chosen bytes and age.
 */
#include "desk_fixture.h"

#include <unistd.h>

#include <chrono>
#include <fstream>

namespace desk_test {

std::string Lines(int count, const std::string& answer) {
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += answer + "\r\n";
    return bytes;
}

void Board::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "appgen-desk-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real path from here on.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
}

void Board::TearDown() {
    // With an error code remove_all reports a failure instead of throwing out of the teardown.
    std::error_code error;
    fs::remove_all(dir, error);
}

fs::path Board::Put(const std::string& name, const std::string& bytes, int minutes_ago) const {
    const fs::path path = dir / name;
    std::ofstream(path, std::ios::binary) << bytes;
    // The temporary stream above is closed at the end of its statement; a later write would reset
    // the time set here.
    fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_ago));
    return path;
}

}  // namespace desk_test
