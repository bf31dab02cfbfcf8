/*
 * Finds the option names by running a regular expression over the program's source text and
 * gathers them in a sorted set, which drops repeats.
 */
#include "support/main_options.h"

#include <regex>

#include "support/files.h"

namespace test_support {

std::set<std::string> Main_Options() {
    const std::string source = Read_File(APPGEN_SOURCE_DIR "/src/main.cpp");
    // add.Value("--heap", ...), add.Flag("-h,--help", ...), add.Values("--view", ...)
    const std::regex given(R"re(add\.(?:Value|Values|Flag)\("(?:-[a-z],)?(--[a-z][a-z-]*)")re");
    std::set<std::string> options;
    // Group 1 is the long name alone, so "-h,--help" yields "--help".
    for (auto match = std::sregex_iterator(source.begin(), source.end(), given);
         match != std::sregex_iterator(); ++match)
        options.insert((*match)[1].str());
    options.erase("--minute-seconds");
    return options;
}

}  // namespace test_support
