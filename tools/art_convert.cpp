// Turns a screen image between the repo's source form and the two formats
// of the text-art scene, so that an artist can redraw the art in their own
// editor and bring it back:
//
//   appgen_art_convert src/data/images/menu.img menu.ans --author NAME --group ZOR
//   appgen_art_convert menu.ans src/data/images/menu.img
//   appgen_art_convert src/data/images/menu.img menu.bin
//
// The formats go by the files' endings: .img (the source the build reads),
// .bin (the raw 4000 bytes of the text page) and .ans (ANSI escape codes in
// code page 437 with a SAUCE record). An .img written over an existing one
// keeps that file's "#" comment lines, so only the art changes; otherwise
// they come from --comments-from, from an .img input, or a short default.
#include <CLI/CLI.hpp>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "art_formats.h"

namespace {

enum class Format { Img, Bin, Ans };

// Failure is for files and images that cannot be converted, Usage for a command line that is not
// accepted. Scripts can tell them apart, and the tests check both.
constexpr int Failure = 1;
constexpr int Usage = 2;

// Only the last ending counts, in any case of letters: "MENU.ANS" is Ans and "menu.ans.bin" is
// Bin. A file called just ".img" has no ending for the library and gives nothing.
std::optional<Format> Format_Of(const std::string& path) {
    std::string ending = std::filesystem::path(path).extension().string();
    // tolower is undefined for negative values, which a plain char above 0x7F may be, hence the
    // step through unsigned char.
    for (char& c : ending)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ending == ".img") return Format::Img;
    if (ending == ".bin") return Format::Bin;
    if (ending == ".ans") return Format::Ans;
    return std::nullopt;
}

// Binary mode keeps line breaks and the 0x1A mark as they are. An empty file counts as read;
// whether it will do is left to the format's reader.
bool Read_File(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream text;
    text << file.rdbuf();
    bytes = text.str();
    return !file.bad();
}

bool Write_File(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
    // Closing writes out what is still buffered, so a full disk may show only now; the state is
    // tested after it for that reason.
    file.close();
    return static_cast<bool>(file);
}

// Returns the exit status, so that a caller can report and leave in one statement.
int Fail(const std::string& message) {
    std::fprintf(stderr, "appgen_art_convert: %s\n", message.c_str());
    return Failure;
}

std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char date[16];
    std::strftime(date, sizeof date, "%Y%m%d", &local);
    return date;
}

// The "#" lines of an existing source, when there is a sound one.
std::optional<std::vector<std::string>> Comments_Of(const std::string& path) {
    std::string text;
    tools::Img_Source source;
    std::string error;
    // The whole file has to read as an image, not just its "#" lines. A sound source without
    // comments gives an empty list, which differs from no answer.
    if (!Read_File(path, text) || !tools::Read_Img(text, source, error)) return std::nullopt;
    return source.comments;
}

std::vector<std::string> Default_Comments(const std::string& input) {
    return {
        "# Converted from " + std::filesystem::path(input).filename().string() + " by appgen_art_convert.",
        "#", "# Layers: glyphs as UTF-8, then foreground and background colour digits;",
        "# every row is exactly 80 cells, trailing blanks included."};
}

// The command line parser keeps references to these fields and fills them while parsing. An empty
// string means not given; Convert() puts in the title and date that are missing.
struct Request {
    std::string input, output;
    tools::Sauce sauce;
    std::string comments_from;
};

// Reads any of the three forms into source.image. Only an .img also sets source.comments; for the
// others they stay empty and Convert() finds them elsewhere.
bool Read_Image(const std::string& path, Format format, tools::Img_Source& source, std::string& error) {
    std::string bytes;
    if (!Read_File(path, bytes)) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = false;
    switch (format) {
        case Format::Img:
            ok = tools::Read_Img(bytes, source, error);
            break;
        case Format::Bin:
            ok = tools::Read_Bin(bytes, source.image, error);
            break;
        case Format::Ans: {
            int dropped = 0;
            ok = tools::Read_Ans(bytes, source.image, error, &dropped);
            // Rows too many are reported but do not stop the conversion: art of 28 rows gives its
            // first 25 and a note about 3.
            if (ok && dropped > 0) {
                std::fprintf(stderr, "appgen_art_convert: %s: %d row(s) below row 25 left out\n",
                             path.c_str(), dropped);
            }
            break;
        }
    }
    if (!ok) error = path + ": " + error;
    return ok;
}

// Builds the whole result in memory and opens the output last. A bad input or a refused image
// therefore leaves an existing output as it was, and input and output may be the same file.
int Convert(Request& request) {
    const auto from = Format_Of(request.input);
    const auto to = Format_Of(request.output);
    if (!from || !to) return Fail("the files must end in .img, .bin or .ans");

    tools::Img_Source source;
    std::string error;
    if (!Read_Image(request.input, *from, source, error)) return Fail(error);

    std::string out;
    switch (*to) {
        case Format::Img: {
            std::optional<std::vector<std::string>> comments;
            if (!request.comments_from.empty()) {
                comments = Comments_Of(request.comments_from);
                // Comments asked for by name must be found, so this is an error, whereas an
                // unusable old output below just passes the choice on.
                if (!comments) return Fail("cannot take the comments of " + request.comments_from);
            }
            // Has to happen before the file is written, since writing empties it.
            if (!comments && std::filesystem::exists(request.output)) comments = Comments_Of(request.output);
            if (!comments && *from == Format::Img) comments = source.comments;
            // The defaults come in only when no source gave an answer. An empty list is an answer,
            // so a source without comments stays without them.
            source.comments = comments.value_or(Default_Comments(request.input));
            int blanked = 0;
            out = tools::Write_Img(source, &blanked);
            if (blanked > 0) {
                std::fprintf(stderr, "appgen_art_convert: %d cell(s) of character 0 written as blanks\n",
                             blanked);
            }
            break;
        }
        case Format::Bin:
            out = tools::Write_Bin(source.image);
            break;
        case Format::Ans:
            // The directory and the ending are dropped: "src/data/images/menu.img" gives the title
            // "menu".
            if (request.sauce.title.empty())
                request.sauce.title = std::filesystem::path(request.input).stem().string();
            if (request.sauce.date.empty()) request.sauce.date = Today();
            // Fails for characters that a viewer would take as controls; the message then names
            // the cell.
            if (!tools::Write_Ans(source.image, request.sauce, out, error))
                return Fail(request.input + ": " + error);
            break;
    }
    if (!Write_File(request.output, out))
        return Fail("cannot write " + request.output + ": " + std::strerror(errno));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Converts a screen image between .img (the repo's source), .bin and .ans (with SAUCE)"};
    Request request;
    app.add_option("input", request.input, "The image to read (.img, .bin or .ans)")->required();
    app.add_option("output", request.output, "The file to write (.img, .bin or .ans)")->required();
    app.add_option("--title", request.sauce.title, "SAUCE title (default: the input's name)");
    app.add_option("--author", request.sauce.author, "SAUCE author");
    app.add_option("--group", request.sauce.group, "SAUCE group");
    app.add_option("--date", request.sauce.date, "SAUCE date, CCYYMMDD (default: today)")
        ->check([](const std::string& date) {
            // The parser takes an empty string as accepted and any other as the error to show.
            // Length and digits are all that is looked at: "19960412" passes, "1996-04-12" has ten
            // characters and does not.
            const bool digits = date.size() == 8 && date.find_first_not_of("0123456789") == std::string::npos;
            return digits ? std::string{} : std::string("the date is 8 digits, CCYYMMDD");
        });
    app.add_option("--comments-from", request.comments_from, "Take the \"#\" comment lines of this .img");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // CLI11 also reports --help by an exception, with exit code 0. exit() prints the help or
        // the error; its various error codes all become Usage.
        return app.exit(error) == 0 ? 0 : Usage;
    }
    return Convert(request);
}
