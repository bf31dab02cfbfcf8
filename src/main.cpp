// Picks the front end from the command line and runs the program in it.
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "desk/application_export.h"
#include "desk/application_list.h"
#include "desk/decisions.h"
#include "desk/shown_name.h"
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

// What the value of an option must be, in words that follow the option's
// name: "wants a number of bytes from 0 to 1048576, not 'abc'". Empty when
// the value will do.
using Value_Check = std::function<std::string(const std::string& value)>;
using Value_Fits = std::function<bool(const std::string& value)>;

// An option that takes a value, and what it wants, for the message when the
// value is missing: "--heap needs a number of bytes from 0 to 1048576".
struct Value_Option {
    CLI::Option* option;
    std::string wants;
    bool once = true;  // a second value is a mistake
};

class Options_Builder {
public:
    explicit Options_Builder(CLI::App& app) : app_(app) {}

    // One option with a value: its name, the value's name in the help, the
    // help line, what it wants, and either what values fit (the error says
    // the value is not what it wants) or a check with words of its own.
    template <typename Target>
    CLI::Option* Value(const std::string& name, Target& target, const std::string& value_name,
                       const std::string& help, const std::string& wants, Value_Fits fits = nullptr,
                       Value_Check check = nullptr) {
        if (fits) {
            check = [wants, fits](const std::string& value) {
                return fits(value) ? std::string{} : "wants " + wants + ", not '" + value + "'";
            };
        }
        CLI::Option* option = app_.add_option(name, target, help)->type_name(value_name);
        if (check)
            option->check(CLI::Validator([check](std::string& value) { return check(value); }, "", ""));
        // A second value is an error of its own, after the parse: see Refuse_Repeats.
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
        values_.push_back({option, wants});
        return option;
    }

    CLI::Option* Flag(const std::string& name, bool& target, const std::string& help) {
        return app_.add_flag(name, target, help);
    }

    // An option that takes one value or more and may be given again.
    CLI::Option* Values(const std::string& name, std::vector<std::string>& target,
                        const std::string& value_name, const std::string& help, const std::string& wants) {
        CLI::Option* option = app_.add_option(name, target, help)->type_name(value_name);
        values_.push_back({option, wants, false});
        return option;
    }

    // An option given twice is a mistake the parse would hide by taking one.
    void Refuse_Repeats() const {
        for (const Value_Option& value : values_) {
            if (value.once && value.option->count() > 1)
                throw CLI::ArgumentMismatch(value.option->get_name() + " may be given once");
        }
    }

    // One line for stderr: "appgen: " and what is wrong, in plain words.
    std::string Failure_Message(const CLI::App& app, const CLI::Error& error) const {
        const std::string what = error.what();
        for (const Value_Option& value : values_) {
            const std::string prefix = value.option->get_name() + ": ";
            if (!what.starts_with(prefix)) continue;
            // A check's words follow the name; a value missing at the end is a mismatch.
            if (dynamic_cast<const CLI::ValidationError*>(&error) != nullptr)
                return Line(value.option->get_name() + " " + what.substr(prefix.size()));
            if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr)
                return Line(value.option->get_name() + " needs " + value.wants);
        }
        if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr && !app.remaining().empty()) {
            const std::string extra = app.remaining().front();
            if (extra.starts_with("-"))
                return Line("unknown option '" + extra + "' (appgen --help lists them)");
            return Line("appgen takes options only, not '" + extra + "' (appgen --help lists them)");
        }
        return Line(what);
    }

private:
    static std::string Line(const std::string& text) { return "appgen: " + text + "\n"; }

    CLI::App& app_;
    std::vector<Value_Option> values_;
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
                         CLI::Option* headless, CLI::Option* window) {
    auto* door = add.Value("--door", options.door_file, "FILE", "A caller's DOOR32.SYS or DOOR.SYS drop file",
                           "a drop file");
    auto* stdio = add.Flag("--stdio", options.stdio, "The caller's connection is standard input and output");
    add.Flag("--telnet", options.telnet, "The connection speaks telnet (with --stdio or --door)");
    for (auto* session : {door, stdio}) {
        session->excludes(headless);
        session->excludes(window);
    }
    add.Value("--charset", options.charset, "NAME",
              "Characters on the wire (default: utf-8; cp437 for a caller)", "cp437 or utf-8",
              [](const std::string& name) { return name == "cp437" || name == "utf-8"; });
    add.Value("--log", options.log_file, "FILE", "A caller's session: one line per event", "a file name");
    add.Value("--stall-timeout", options.stall_seconds, "SECONDS",
              "A caller taking nothing this long is dropped", "a number of seconds from 1 to 3600",
              [](const std::string& text) { return Is_Number_Up_To(text, 3600) && text != "0"; })
        ->capture_default_str();
    add.Value("--idle-timeout", options.idle_seconds, "SECONDS",
              "A caller typing nothing this long leaves as with Alt-X, warned a minute before (0: never)",
              "a number of seconds from 0 to 86400",
              [](const std::string& text) { return Is_Number_Up_To(text, 86400); })
        ->capture_default_str();
    // Tests run a drop file's minutes faster; not shown in the help.
    add.Value("--minute-seconds", options.minute_seconds, "SECONDS", "", "a number of seconds from 1 to 60",
              [](const std::string& text) { return Is_Number_Up_To(text, 60) && text != "0"; })
        ->group("");
    add.Value("--save-dir", line.save_dir, "DIR", "Where the application files go (default: .)",
              "a directory", nullptr, Directory_Check);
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
void Add_Viewer_Options(Options_Builder& add, CLI::App& app, Command_Line& line) {
    auto* view = add.Values("--view", line.view_names, "FILE|DIR",
                            "Show application files, or every one in a directory, read-only in their forms",
                            "application files or a directory of them")
                     ->expected(0, -1);
    app.add_option("names", line.names, "")->group("");
    auto* json =
        add.Flag("--json", line.json, "With --view: print the applications as JSON, one a line")->needs(view);
    auto* csv = add.Flag("--csv", line.csv, "With --view: print the applications as CSV, a block a form")
                    ->needs(view);
    auto* list =
        add.Flag("--list", line.list, "With --view: one line a file, then a count a form")->needs(view);
    auto* xlsx = add.Value("--xlsx", line.xlsx, "FILE", "With --view: write a spreadsheet, a sheet a form",
                           "a file name for the spreadsheet")
                     ->needs(view);
    add.Value("--form", line.form, "KIND", "With --view: only this kind of form", desk::Known_Kinds(),
              [](const std::string& kind) { return desk::Form_Of_Kind(kind) != nullptr; })
        ->needs(view);
    add.Value("--since", line.since, "DATE", "With --view: only what arrived from then on",
              "a date YYYY-MM-DD or a time YYYY-MM-DDTHH:MM",
              [](const std::string& text) { return desk::Parse_Local_Time(text).has_value(); })
        ->needs(view);
    const std::vector<CLI::Option*> texts = {json, csv, list, xlsx};
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            texts[i]->excludes(texts[j]);
    }
    for (const char* name : {"--door", "--stdio", "--save-dir"})
        view->excludes(app.get_option(name));
    for (auto* text : texts) {
        for (const char* name : {"--headless", "--window"})
            text->excludes(app.get_option(name));
    }
}

void Add_Options(Options_Builder& add, CLI::App& app, Command_Line& line, frontends::Options& options) {
    // Plain flags, read after the parse: a command line with --help or
    // --version is checked like any other, and the help is our own text.
    app.set_help_flag();
    add.Flag("-h,--help", line.help, "");
    add.Flag("--version", line.version, "");
    auto* headless = add.Flag("--headless", line.headless, "Run without a screen, from a key script");
    auto* window = add.Flag("--window", line.window, "Run in a window (when built with SDL2)");
    headless->excludes(window);

    auto* keys = add.Value("--keys", options.keys, "SCRIPT", "Key script, e.g. 'Down Enter \"HANDLE\" F10'",
                           "a key script")
                     ->needs(headless);
    auto* keys_file = add.Value("--keys-file", options.keys_file, "FILE", "Key script read from a file",
                                "a key script file", nullptr, Key_File_Check)
                          ->needs(headless);
    keys->excludes(keys_file);
    add.Value("--snap-dir", options.snap_dir, "DIR", "Where snap-N.json and final.json go (default: .)",
              "a directory")
        ->needs(headless);
    add.Value("--trace", options.trace_file, "FILE", "Event trace, one JSON object a line", "a file name")
        ->needs(headless);
    add.Flag("--png", options.png, "Also write snap-N.png and final.png")->needs(headless);

    add.Value("--adapter", line.adapter, "NAME", "Display adapter of the emulated PC: vga, ega, cga or mda",
              "vga, ega, cga or mda",
              [](const std::string& name) {
                  platform::Adapter adapter{};
                  return platform::Parse_Adapter(name, adapter);
              })
        ->capture_default_str();
    add.Flag("--no-mouse", line.no_mouse, "No mouse driver loaded");
    add.Value("--heap", options.machine.heap_bytes, "BYTES", "Free heap for the program in bytes",
              "a number of bytes from 0 to " + std::to_string(Max_Heap_Bytes),
              [](const std::string& text) { return Is_Number_Up_To(text, Max_Heap_Bytes); })
        ->capture_default_str();
    add.Value("--audio-out", options.audio_out, "FILE", "Write the speaker's sound to a WAV file",
              "a file name for the WAV file");
    add.Value("--palette", line.palette, "MODE",
              "The terminal's 16 colours: set to the PC's where the terminal answers (auto), always (set), "
              "or never (cells)",
              "auto, set or cells",
              [](const std::string& mode) { return mode == "auto" || mode == "set" || mode == "cells"; })
        ->capture_default_str()
        ->excludes(headless)
        ->excludes(window);
    Add_Session_Options(add, line, options, headless, window);
    Add_Viewer_Options(add, app, line);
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
    CLI::App app{"appgen - the application generator, on an emulated DOS PC", "appgen"};
    Command_Line line;
    frontends::Options options;
    Options_Builder add(app);
    Add_Options(add, app, line, options);
    app.final_callback([&add] { add.Refuse_Repeats(); });
    app.failure_message([&add](const CLI::App* parsed, const CLI::Error& error) {
        return add.Failure_Message(*parsed, error);
    });
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : frontends::Exit_Refused;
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
    line.view = app.get_option("--view")->count() > 0;
    // --view followed by an option or nothing stands for no name of its own.
    std::erase(line.view_names, std::string{});
    if (!line.names.empty() && !line.view) {
        std::fprintf(stderr, "appgen: appgen takes options only, not '%s' (appgen --help lists them)\n",
                     desk::Shown_Name(line.names.front()).c_str());
        return frontends::Exit_Refused;
    }
    if (line.view && line.view_names.empty() && line.names.empty()) {
        std::fprintf(stderr, "appgen: --view needs application files or a directory of them\n");
        return frontends::Exit_Refused;
    }
    if (line.view) return Run_Viewer(line, options);
    if (line.save_dir) Keep_Paths_Here(options);
    if (line.save_dir && chdir(line.save_dir->c_str()) != 0) {
        std::fprintf(stderr, "appgen: --save-dir %s: %s\n", line.save_dir->c_str(), std::strerror(errno));
        return frontends::Exit_Refused;
    }
    if (line.save_dir) platform::Remove_Stale_Temporaries(Stale_Temporary_Age_S);
    return Run_In_Front_End(line, options, shell::Program_Entry);
}
