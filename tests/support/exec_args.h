// The argument (or environment) vector exec and posix_spawn take, made
// before a fork so that the child runs system calls only.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// Pointers to each of `words` and a closing null; `words` must outlive the
// vector unchanged.
std::vector<char*> Exec_Args(std::vector<std::string>& words);

}  // namespace test_support
