/*
 * Builds the null-terminated pointer array over the strings' own buffers; no characters are
 * copied.
 */
#include "support/exec_args.h"

namespace test_support {

std::vector<char*> Exec_Args(std::vector<std::string>& words) {
    std::vector<char*> args;
    args.reserve(words.size() + 1);
    for (std::string& word : words)
        args.push_back(word.data());
    args.push_back(nullptr);
    return args;
}

}  // namespace test_support
