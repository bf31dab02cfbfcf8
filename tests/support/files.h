// A test's look at a file the program or a tool wrote.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// The file's bytes, whole; empty when it cannot be read.
std::string Read_File(const std::filesystem::path& path);

}  // namespace test_support
