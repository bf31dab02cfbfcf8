/*
 * Reads a file whole in binary mode, so that its bytes arrive without any translation.
 */
#include "support/files.h"

#include <fstream>
#include <sstream>

namespace test_support {

std::string Read_File(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace test_support
