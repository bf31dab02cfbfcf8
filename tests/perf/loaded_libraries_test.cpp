// What every run of the program maps and builds before it does anything:
// the libraries it links and the C++ library's start-up work it triggers.
// Each of these is resident in every run, so a library that only one option
// needs is loaded by that option, and nothing builds the standard streams.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace perf {
namespace {

std::string Output_Of(const std::string& command) {
    std::string out;
    if (std::FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;)
            out.append(chunk, n);
        pclose(pipe);
    }
    return out;
}

TEST(Loaded_Libraries, Pictures_And_Spreadsheets_Bring_Their_Libraries_Only_When_Asked) {
    const std::string needed = Output_Of(std::string("readelf -d '") + APPGEN_BINARY + "'");
    ASSERT_NE(needed.find("(NEEDED)"), std::string::npos) << "readelf (binutils) gave nothing";
    for (const char* library : {"libpng", "libxlsxwriter", "libcrypto", "libSDL2"})
        EXPECT_EQ(needed.find(library), std::string::npos) << "every run maps " << library << ":\n" << needed;
}

TEST(Loaded_Libraries, No_Run_Builds_The_Standard_Streams_At_Start) {
    // std::ios_base::Init builds cout, cin, cerr and clog and the classic
    // locale: about 450 KB of the C++ library's pages.
    const std::string symbols = Output_Of(std::string("nm -D '") + APPGEN_BINARY + "'");
    ASSERT_NE(symbols.find("GLIBC"), std::string::npos) << "nm (binutils) gave nothing";
    EXPECT_EQ(symbols.find("_ZNSt8ios_base4InitC1Ev"), std::string::npos)
        << "something the program links includes <iostream>";
}

}  // namespace
}  // namespace perf
