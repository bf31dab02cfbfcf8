// Picks the front end from the command line and runs the program in it.
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "command_line.h"
#include "data/shown_name.h"
#include "desk/application_export.h"
#include "desk/application_list.h"
#include "desk/decisions.h"
#include "desk/spreadsheet_export.h"
#include "frontends/front_end.h"
#include "frontends/shared/png_writer.h"
#include "frontends/shared/sdl_module.h"
#include "help_text.h"
#include "platform/files.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace {

// The real-mode address space; a larger heap is no PC's.
constexpr std::size_t Max_Heap_Bytes = 1 << 20;
// A save holds its temporary file for the moments it writes; one a day old
// was left by a run that was killed and belongs to no save under way.
constexpr uint64_t Stale_Temporary_Age_S = 24 * 60 * 60;

struct Command_Line {
    bool help = false;
    bool version = false;
    std::optional<std::string> save_dir;
    bool headless = false;
    bool window = false;
    std::string adapter = "vga";
    bool no_mouse = false;
    std::string palette = "auto";
    bool view = false;
    std::vector<std::string> view_names;  // --view FILE|DIR...
    std::vector<std::string> names;       // the same, after --
    bool json = false;
    bool csv = false;
    bool list = false;
    std::optional<std::string> xlsx;
    std::optional<std::string> form;
    std::optional<std::string> since;
};

// Says what is wrong with a value in words that follow the option's name;
// a fit says only whether the value is one the option wants.
using Value_Check = command_line::Value_Check;
using Value_Fits = std::function<bool(const std::string& value)>;

void Store(std::string& target, const std::string& value) {
    target = value;
}
void Store(std::optional<std::string>& target, const std::string& value) {
    target = value;
}
// Numbers have passed their check: digits only, within range.
template <typename Number>
void Store(Number& target, const std::string& value) {
    std::from_chars(value.data(), value.data() + value.size(), target);
}

class Options_Builder {
public:
    explicit Options_Builder(command_line::Parser& parser) : parser_(parser) {}

    // One option with a value: its name, what it wants, and either what
    // values fit (the error says the value is not what it wants) or a check
    // with words of its own.
    template <typename Target>
    command_line::Option* Value(const std::string& name, Target& target, const std::string& wants,
                                Value_Fits fits = nullptr, Value_Check check = nullptr) {
        if (fits) {
            check = [wants, fits](const std::string& value) {
                return fits(value) ? std::string{} : "wants " + wants + ", not '" + value + "'";
            };
        }
        return parser_.Value(
            name, [&target](const std::string& value) { Store(target, value); }, wants, check);
    }

    command_line::Option* Flag(const std::string& names, bool& target) { return parser_.Flag(names, target); }

    // An option that takes the words after it, and may be given again.
    command_line::Option* Values(const std::string& name, std::vector<std::string>& target,
                                 const std::string& wants, bool may_be_empty = false) {
        return parser_.Values(name, target, wants, may_be_empty);
    }

private:
    command_line::Parser& parser_;
};

// Digits only: no sign, no blanks, no base prefix.
bool Is_Number_Up_To(const std::string& text, std::size_t most) {
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, failed] = std::from_chars(text.data(), end, value);
    return !text.empty() && failed == std::errc{} && stop == end && value <= most;
}

std::string Key_File_Check(const std::string& name) {
    std::error_code error;
    const auto status = std::filesystem::status(name, error);
    if (error) return "cannot read '" + name + "': " + error.message();
    if (std::filesystem::is_directory(status))
        return "wants a key script file, not the directory '" + name + "'";
    return {};
}

std::string Yes_No(bool yes) {
    return yes ? "yes" : "no";
}

// What this build has: its front ends and its sound output.
std::string Version_Text() {
    std::string window;
#ifdef APPGEN_SDL_MODULE
    const bool module = frontends::Window_Built();
    window = module ? "yes (SDL2, " + frontends::Sdl_Module_Path() + ")"
                    : "no (" + frontends::Missing_Module_Text() + ")";
#else
    const bool module = false;
    window = "no (built without SDL2)";
#endif
    return "appgen " APPGEN_VERSION " (" APPGEN_BUILD_TYPE
           " build)\n"
           "front ends: terminal yes, headless yes, a caller's session (--stdio, --door) yes, window " +
           window + "\nheadless pictures: PNG " + Yes_No(frontends::Png_Available()) +
           "\nsound: WAV file (--audio-out) yes, audio device " + (module ? "yes (through SDL2)" : "no") +
           "\nspreadsheets (--xlsx): " +
           (desk::Spreadsheet_Available() ? "yes" : "no (built without libxlsxwriter)");
}

std::string Directory_Check(const std::string& name) {
    std::error_code error;
    if (!std::filesystem::is_directory(name, error)) return "wants a directory, not '" + name + "'";
    return {};
}

// A BBS caller's session, and what every terminal front end shares with it.
void Add_Session_Options(Options_Builder& add, Command_Line& line, frontends::Options& options,
                         command_line::Option* headless, command_line::Option* window) {
    auto* door = add.Value("--door", options.door_file, "a drop file");
    auto* stdio = add.Flag("--stdio", options.stdio);
    add.Flag("--telnet", options.telnet);
    for (auto* session : {door, stdio}) {
        session->Excludes(headless);
        session->Excludes(window);
    }
    add.Value("--charset", options.charset, "cp437 or utf-8",
              [](const std::string& name) { return name == "cp437" || name == "utf-8"; });
    add.Value("--log", options.log_file, "a file name");
    add.Value("--stall-timeout", options.stall_seconds, "a number of seconds from 1 to 3600",
              [](const std::string& text) { return Is_Number_Up_To(text, 3600) && text != "0"; });
    add.Value("--idle-timeout", options.idle_seconds, "a number of seconds from 0 to 86400",
              [](const std::string& text) { return Is_Number_Up_To(text, 86400); });
    // Tests run a drop file's minutes faster; not in the help.
    add.Value("--minute-seconds", options.minute_seconds, "a number of seconds from 1 to 60",
              [](const std::string& text) { return Is_Number_Up_To(text, 60) && text != "0"; });
    add.Value("--save-dir", line.save_dir, "a directory", nullptr, Directory_Check);
}

// The other files named on the command line stay where they were named,
// after --save-dir has moved the current directory.
void Keep_Paths_Here(frontends::Options& options) {
    for (auto* path : {&options.keys_file, &options.snap_dir, &options.trace_file, &options.audio_out,
                       &options.door_file, &options.log_file}) {
        if (*path) *path = std::filesystem::absolute(**path).string();
    }
}

// The group's desk: applications read back in their forms, or exported.
// --view takes the names after it up to the next option; "--" ends the
// options, and every word after it is a name, one starting with "-" too.
void Add_Viewer_Options(Options_Builder& add, command_line::Parser& parser, Command_Line& line) {
    auto* view = add.Values("--view", line.view_names, "application files or a directory of them", true);
    parser.Words(line.names);
    auto* json = add.Flag("--json", line.json)->Needs(view);
    auto* csv = add.Flag("--csv", line.csv)->Needs(view);
    auto* list = add.Flag("--list", line.list)->Needs(view);
    auto* xlsx = add.Value("--xlsx", line.xlsx, "a file name for the spreadsheet")->Needs(view);
    add.Value("--form", line.form, desk::Known_Kinds(),
              [](const std::string& kind) { return desk::Form_Of_Kind(kind) != nullptr; })
        ->Needs(view);
    add.Value("--since", line.since, "a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM",
              [](const std::string& text) { return desk::Parse_Local_Time(text).has_value(); })
        ->Needs(view);
    const std::vector<command_line::Option*> texts = {json, csv, list, xlsx};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            texts[i]->Excludes(texts[j]);
    }
    for (const char* name : {"--door", "--stdio", "--save-dir"})
        view->Excludes(parser.Find(name));
    for (auto* text : texts) {
        for (const char* name : {"--headless", "--window"})
            text->Excludes(parser.Find(name));
    }
}

// What each option does is said in help_text.cpp.
void Add_Options(Options_Builder& add, command_line::Parser& parser, Command_Line& line,
                 frontends::Options& options) {
    // Plain flags, read after the parse: a command line with --help or
    // --version is checked like any other.
    add.Flag("-h,--help", line.help);
    add.Flag("--version", line.version);
    auto* headless = add.Flag("--headless", line.headless);
    auto* window = add.Flag("--window", line.window);
    headless->Excludes(window);

    auto* keys = add.Value("--keys", options.keys, "a key script")->Needs(headless);
    auto* keys_file =
        add.Value("--keys-file", options.keys_file, "a key script file", nullptr, Key_File_Check)
            ->Needs(headless);
    keys->Excludes(keys_file);
    add.Value("--snap-dir", options.snap_dir, "a directory")->Needs(headless);
    add.Value("--trace", options.trace_file, "a file name")->Needs(headless);
    add.Flag("--png", options.png)->Needs(headless);

    add.Value("--adapter", line.adapter, "vga, ega, cga or mda", [](const std::string& name) {
        platform::Adapter adapter{};
        return platform::Parse_Adapter(name, adapter);
    });
    add.Flag("--no-mouse", line.no_mouse);
    add.Value("--heap", options.machine.heap_bytes,
              "a number of bytes from 0 to " + std::to_string(Max_Heap_Bytes),
              [](const std::string& text) { return Is_Number_Up_To(text, Max_Heap_Bytes); });
    add.Value("--audio-out", options.audio_out, "a file name for the WAV file");
    add.Value("--palette", line.palette, "auto, set or cells",
              [](const std::string& mode) { return mode == "auto" || mode == "set" || mode == "cells"; })
        ->Excludes(headless)
        ->Excludes(window);
    Add_Session_Options(add, line, options, headless, window);
    Add_Viewer_Options(add, parser, line);
}

int Run_In_Front_End(const Command_Line& line, const frontends::Options& options,
                     frontends::Program program) {
    if (line.headless) return frontends::Run_Headless(options, program);
    if (frontends::Local_Door(options)) return frontends::Run_Terminal(options, program);
    if (options.door_file || options.stdio) return frontends::Run_Session(options, program);
    if (line.window) return frontends::Run_Window(options, program);
    return frontends::Run_Terminal(options, program);
}

void Report_Refusals(const desk::Application_List& list) {
    for (const std::string& refusal : list.refused)
        std::fprintf(stderr, "appgen: %s\n", refusal.c_str());
    for (const std::string& directory : list.empty_directories)
        std::fprintf(stderr, "appgen: %s: no application files in it\n", directory.c_str());
}

int Write_Out(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
        std::fprintf(stderr, "appgen: cannot write the applications: %s\n", std::strerror(errno));
        return frontends::Exit_Refused;
    }
    return 0;
}

// Every file refused is named on a line of its own; the others are still
// shown or exported, and the status says that some were refused. In the
// viewer the refusals are counted on the status row and named after it.
int Run_Viewer(const Command_Line& line, const frontends::Options& options) {
    std::vector<std::string> names = line.view_names;
    names.insert(names.end(), line.names.begin(), line.names.end());
    desk::Selection selection;
    if (line.form) selection.form = desk::Form_Of_Kind(*line.form);
    if (line.since) selection.since = desk::Parse_Local_Time(*line.since);
    desk::Application_List list = desk::Read_Applications(names, selection);
    const bool exporting = line.json || line.csv || line.list || line.xlsx;
    if (exporting) {
        Report_Refusals(list);
        const int status = list.refused.empty() ? 0 : frontends::Exit_Refused;
        int written = 0;
        if (line.json) written = Write_Out(desk::Json_Lines(list.applications));
        if (line.csv) written = Write_Out(desk::Csv_Blocks(list.applications));
        if (line.list) written = Write_Out(desk::Listing(list.applications));
        if (line.xlsx) {
            if (const std::string fault = desk::Write_Spreadsheet(*line.xlsx, list.applications);
                !fault.empty()) {
                std::fprintf(stderr, "appgen: --xlsx: %s\n", fault.c_str());
                written = frontends::Exit_Refused;
            }
        }
        return written != 0 ? written : status;
    }
    if (list.applications.empty()) {
        Report_Refusals(list);
        return list.refused.empty() ? 0 : frontends::Exit_Refused;
    }
    std::vector<std::string> watched;
    for (const std::string& name : names) {
        std::error_code error;
        if (std::filesystem::is_directory(name, error)) watched.push_back(name);
    }
    // Headless keys come from a script: arrivals are looked for between keys.
    desk::Board_Desk board(list, selection, watched, !line.headless);
    forms::Set_Applications(board.Applications(), &board);
    frontends::Options viewing = options;
    viewing.hold_last_screen = false;
    const int code = Run_In_Front_End(line, viewing, shell::Viewer_Entry);
    forms::Set_Applications({});
    Report_Refusals(list);
    return code != 0 ? code : list.refused.empty() ? 0 : frontends::Exit_Refused;
}

}  // namespace

int main(int argc, char** argv) {
    command_line::Parser parser;
    Command_Line line;
    frontends::Options options;
    Options_Builder add(parser);
    Add_Options(add, parser, line, options);
    if (const std::optional<std::string> wrong = parser.Parse(argc, argv)) {
        // A value quoted back (a file name a glob gave) is shown as every name is.
        std::fprintf(stderr, "appgen: %s\n", data::Shown_Name(*wrong).c_str());
        return frontends::Exit_Refused;
    }
    if (line.help) {
        std::fputs(help::Help_Text().c_str(), stdout);
        return 0;
    }
    if (line.version) {
        std::puts(Version_Text().c_str());
        return 0;
    }
    platform::Parse_Adapter(line.adapter, options.machine.adapter);
    options.machine.mouse = !line.no_mouse;
    options.palette = line.palette == "set"     ? frontends::Palette_Mode::Set
                      : line.palette == "cells" ? frontends::Palette_Mode::Cells
                                                : frontends::Palette_Mode::Auto;

    if (options.telnet && !options.stdio && !options.door_file) {
        std::fprintf(stderr, "appgen: --telnet needs --stdio or --door\n");
        return frontends::Exit_Refused;
    }
    line.view = parser.Find("--view")->Count() > 0;
    // --view followed by an option or nothing stands for no name of its own.
    std::erase(line.view_names, std::string{});
    if (!line.names.empty() && !line.view) {
        std::fprintf(stderr, "appgen: appgen takes options only, not '%s' (appgen --help lists them)\n",
                     data::Shown_Name(line.names.front()).c_str());
        return frontends::Exit_Refused;
    }
    if (line.view && line.view_names.empty() && line.names.empty()) {
        std::fprintf(stderr, "appgen: --view needs application files or a directory of them\n");
        return frontends::Exit_Refused;
    }
    if (line.view) return Run_Viewer(line, options);
    if (line.save_dir) Keep_Paths_Here(options);
    if (line.save_dir && chdir(line.save_dir->c_str()) != 0) {
        std::fprintf(stderr, "appgen: --save-dir %s: %s\n", data::Shown_Name(*line.save_dir).c_str(),
                     std::strerror(errno));
        return frontends::Exit_Refused;
    }
    if (line.save_dir) platform::Remove_Stale_Temporaries(Stale_Temporary_Age_S);
    return Run_In_Front_End(line, options, shell::Program_Entry);
}
