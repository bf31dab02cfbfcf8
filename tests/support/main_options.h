// The options the program's command line has, read from src/main.cpp as
// it gives them to the parser, so that what describes them (the help, the
// bash completion) can be held to the whole list.
#pragma once

#include <set>
#include <string>

namespace test_support {

// Every "--name" given to the parser, without those kept out of the help
// for tests (--minute-seconds).
std::set<std::string> Main_Options();

}  // namespace test_support
