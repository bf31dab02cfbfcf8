// A board's directory of its own for each test, and application files in it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace desk_test {

namespace fs = std::filesystem;

// `count` lines of `answer`, as the form writes them.
std::string Lines(int count, const std::string& answer = "x");

class Board : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes `name` in the board with `bytes`; its time `minutes_ago` back.
    fs::path Put(const std::string& name, const std::string& bytes, int minutes_ago = 0) const;
    fs::path dir;
};

}  // namespace desk_test
