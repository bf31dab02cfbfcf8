// Picks the front end from the command line and runs the program in it.
#include <CLI/CLI.hpp>
#include <string>

#include "frontends/front_end.h"
#include "platform/machine.h"
#include "shell/program.h"

namespace {

// A command line that cannot be used, as the headless front end refuses a bad script.
constexpr int Usage_Exit_Code = 2;
// The real-mode address space; a larger heap is no PC's.
constexpr std::size_t Max_Heap_Bytes = 1 << 20;

constexpr const char* Front_Ends =
    "Front ends:\n"
    "  (default)   the terminal it is started in, 80 x 25\n"
    "  --window    a 720 x 400 VGA text window with sound\n"
    "  --headless  no screen: keys from a script, snapshots and a trace on a virtual clock\n";

struct Command_Line {
    bool headless = false;
    bool window = false;
    std::string adapter = "vga";
    bool no_mouse = false;
};

void Add_Options(CLI::App& app, Command_Line& line, frontends::Options& options) {
    app.set_version_flag("--version", "appgen " APPGEN_VERSION);
    app.footer(Front_Ends);
    auto* headless = app.add_flag("--headless", line.headless, "Run without a screen, from a key script");
    auto* window = app.add_flag("--window", line.window, "Run in a window (when built with SDL2)");
    headless->excludes(window);

    auto* keys = app.add_option("--keys", options.keys, "Key script, e.g. 'Down Enter \"HANDLE\" F10'")
                     ->type_name("SCRIPT")
                     ->needs(headless);
    auto* keys_file = app.add_option("--keys-file", options.keys_file, "Key script read from a file")
                          ->type_name("FILE")
                          ->needs(headless);
    keys->excludes(keys_file);
    app.add_option("--snap-dir", options.snap_dir, "Where snap-N.json and final.json go (default: .)")
        ->type_name("DIR")
        ->needs(headless);
    app.add_option("--trace", options.trace_file, "Event trace, one JSON object a line")
        ->type_name("FILE")
        ->needs(headless);
    app.add_flag("--png", options.png, "Also write snap-N.png and final.png")->needs(headless);

    app.add_option("--adapter", line.adapter, "Display adapter of the emulated PC")
        ->check(CLI::IsMember({"vga", "ega", "cga", "mda"}))
        ->type_name("NAME")
        ->capture_default_str();
    app.add_flag("--no-mouse", line.no_mouse, "No mouse driver loaded");
    app.add_option("--heap", options.machine.heap_bytes, "Free heap for the program in bytes")
        ->type_name("BYTES")
        ->check(CLI::Range(std::size_t{0}, Max_Heap_Bytes))
        ->capture_default_str();
    app.add_option("--audio-out", options.audio_out, "Write the speaker's sound to a WAV file")
        ->type_name("FILE");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"appgen - the application generator, on an emulated DOS PC", "appgen"};
    Command_Line line;
    frontends::Options options;
    Add_Options(app, line, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        return app.exit(error) == 0 ? 0 : Usage_Exit_Code;
    }
    platform::Parse_Adapter(line.adapter, options.machine.adapter);
    options.machine.mouse = !line.no_mouse;

    if (line.headless) return frontends::Run_Headless(options, shell::Program_Entry);
    if (line.window) return frontends::Run_Window(options, shell::Program_Entry);
    return frontends::Run_Terminal(options, shell::Program_Entry);
}
