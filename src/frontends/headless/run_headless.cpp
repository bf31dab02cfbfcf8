// The headless front end: no screen, a virtual clock, keys from a script,
// snapshots and a trace for tests.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "frontends/front_end.h"
#include "frontends/headless/script_player.h"
#include "frontends/shared/host_run.h"
#include "frontends/shared/key_script.h"
#include "frontends/shared/png_writer.h"
#include "frontends/shared/snapshot.h"
#include "frontends/shared/sound_output.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/trace.h"

namespace frontends {

namespace {

// Traces of the start-up sweep run to many thousand lines.
constexpr std::size_t Trace_Buffer_Bytes = 1 << 16;

// Kept outside Run_Headless because the callbacks get no context: Write_Snap takes nothing and
// Write_Trace_Line only the record. Open_Outputs fills it before the run, and `trace` stays null
// unless --trace was given.
struct Headless_State {
    std::filesystem::path snap_dir;
    int snaps_written = 0;
    std::FILE* trace = nullptr;
    bool png = false;
};

Headless_State Headless;

bool Write_Text_File(const std::filesystem::path& path, const std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        Complain("cannot write " + path.string() + ": " + std::strerror(errno));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // The close below may change errno, so the cause of a failed write is kept first.
    const int saved_errno = errno;
    // fclose stands first in the test so that the file is closed even after a short write. Its
    // result matters too: buffered bytes may reach the disk only here, so a full disk can show up
    // at this point.
    if (std::fclose(file) != 0 || !written) {
        Complain("cannot write " + path.string() + ": " + std::strerror(written ? errno : saved_errno));
        return false;
    }
    return true;
}

void Write_Picture(const std::string& name) {
    if (!Headless.png) return;
    std::string error;
    if (!Write_Screen_Png((Headless.snap_dir / name).string(), error)) Complain(error);
}

// The number goes up before use, so the first is snap-1, and it goes up even when the write fails,
// which keeps later names in step with the script. A failure is reported but does not stop the
// run.
void Write_Snap() {
    const std::string name = "snap-" + std::to_string(++Headless.snaps_written);
    Write_Text_File(Headless.snap_dir / (name + ".json"), Snapshot_Text(Snapshot()));
    Write_Picture(name + ".png");
}

void Write_Trace_Line(const platform::Trace_Record& record) {
    nlohmann::ordered_json line;
    // ordered_json keeps the order of insertion, so every line starts with the time and the event.
    line["t"] = Time_Ms(record.t_us);
    line["ev"] = record.ev;
    for (const auto& [key, value] : record.values)
        line[key] = value;
    // The record's text is written for these two events alone; for others it is left out.
    if (record.ev == "file_create" || record.ev == "file_refused") line["name"] = record.text;
    const std::string text = Json_Line(line) + '\n';
    // The result is not looked at here: the stream remembers an error, and Close_Trace reports it
    // once instead of once a line.
    std::fwrite(text.data(), 1, text.size(), Headless.trace);
}

// Editors on some systems start a UTF-8 file with one.
constexpr std::string_view Byte_Order_Mark = "\xEF\xBB\xBF";

// --keys wins over --keys-file, and neither gives an empty script. No value means the failure has
// already been reported, so the caller only has to refuse.
std::optional<std::string> Read_Script(const Options& options) {
    if (options.keys) return *options.keys;
    if (!options.keys_file) return std::string{};
    const std::string& name = *options.keys_file;
    std::error_code error;
    // Checked by itself because opening a directory for reading can succeed and fail only at the
    // read. With the error code given, a missing path does not throw but goes on to the open
    // below.
    if (std::filesystem::is_directory(name, error)) {
        Complain("--keys-file wants a key script file, not the directory '" + name + "'");
        return std::nullopt;
    }
    std::ifstream file(name, std::ios::binary);
    std::ostringstream text;
    if (file) text << file.rdbuf();
    // An empty file passes: copying no characters sets the fail bit on `text`, not on `file`, and
    // the script is then empty.
    if (!file || file.bad()) {
        Complain("--keys-file cannot read '" + name + "': " + std::strerror(errno));
        return std::nullopt;
    }
    std::string script = text.str();
    // Left in, the mark's three bytes would reach the parser as part of the first key.
    if (script.starts_with(Byte_Order_Mark)) script.erase(0, Byte_Order_Mark.size());
    return script;
}

// A file made and removed again: create_directories says nothing of
// whether files can go in (a read-only mount, /proc, another's directory).
bool Can_Write_In(const std::filesystem::path& dir, std::string& reason) {
    // mkstemp writes the name it chose over the X's, so the string must be writable, and
    // afterwards it holds the path to unlink.
    std::string probe = (dir / ".appgen-probe-XXXXXX").string();
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        // The directory is there: "No such file or directory" would say the
        // opposite of what is wrong (/proc, /sys).
        reason = errno == ENOENT ? "the file system there takes no new files" : std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

bool Open_Snap_Dir(const Options& options) {
    Headless.snap_dir = options.snap_dir.value_or(".");
    Headless.snaps_written = 0;
    std::error_code error;
    std::filesystem::create_directories(Headless.snap_dir, error);
    // This message stands when the directory could not be made, since Can_Write_In is then not
    // called; otherwise that function replaces it when its probe fails.
    std::string reason = error.message();
    if (!error && Can_Write_In(Headless.snap_dir, reason)) return true;
    Complain("--snap-dir '" + Headless.snap_dir.string() + "' cannot be written: " + reason);
    return false;
}

// The trace is opened last, so a refusal over the directory or PNG leaves no trace file behind.
bool Open_Outputs(const Options& options) {
    if (!Open_Snap_Dir(options)) return false;
    Headless.png = options.png;
    if (options.png && !Png_Available()) {
        Complain("--png: this build has no PNG support (libpng was not found)");
        return false;
    }
    if (!options.trace_file) return true;
    Headless.trace = std::fopen(options.trace_file->c_str(), "wb");
    if (Headless.trace == nullptr) {
        Complain("--trace cannot write '" + *options.trace_file + "': " + std::strerror(errno));
        return false;
    }
    // setvbuf has to come before any other use of the stream, and the sink is set only after it,
    // as Write_Trace_Line writes to the stream without a null check.
    std::setvbuf(Headless.trace, nullptr, _IOFBF, Trace_Buffer_Bytes);
    platform::Set_Trace_Sink(Write_Trace_Line);
    return true;
}

void Close_Trace(const Options& options) {
    if (Headless.trace == nullptr) return;
    // The sink goes first so that no record can arrive for a closed stream. The error flag is read
    // before fclose, after which the stream may not be touched.
    platform::Set_Trace_Sink(nullptr);
    const bool failed = std::ferror(Headless.trace) != 0;
    if (std::fclose(Headless.trace) != 0 || failed) Complain("cannot write the trace " + *options.trace_file);
    Headless.trace = nullptr;
}

// A run without keys is most likely someone trying the front end: what it
// did, and where to look.
void Say_What_Ran_Without_A_Script(int exit_code, const std::filesystem::path& final_path) {
    const std::string what = exit_code == Script_Used_Up
                                 ? "the program ran until it first waited for a key"
                                 : "the program ended with status " + std::to_string(exit_code);
    Complain("no key script (--keys, --keys-file): " + what + "; its screen is in " + final_path.string());
}

}  // namespace

// The script is read and parsed before any output is opened, so a bad script is refused without
// creating a directory or emptying an old trace.
int Run_Headless(const Options& options, Program program) {
    const std::optional<std::string> script = Read_Script(options);
    if (!script) return Exit_Refused;
    Key_Script parsed = Parse_Key_Script(*script);
    if (parsed.error) {
        const std::string message =
            Script_Error_Message(*parsed.error, options.keys_file.value_or("")) + "\n";
        std::fwrite(message.data(), 1, message.size(), stderr);
        return Exit_Refused;
    }
    if (!Open_Outputs(options)) return Exit_Refused;

    // Set only once the program is entered. If the run ends before that, its status is returned as
    // it is and no final record is written.
    bool ran = false;
    const int exit_code = Run_On_Host(options, program, Host_Sound(),
                                      {.make = [&]() -> platform::Host* {
                                           // The parsed keys are moved out here, so `parsed.items`
                                           // must not be used after this.
                                           Player_Start(std::move(parsed.items), Write_Snap);
                                           return &Player_Host();
                                       },
                                       .enter = [&] { ran = true; },
                                       .leave = [&] { Close_Trace(options); }});
    if (!ran) return exit_code;

    nlohmann::ordered_json final_record = Snapshot();
    // The numbered snapshots do not have this field; it is added to the final record alone.
    final_record["exit_code"] = exit_code;
    // Normalizing turns "./final.json" into "final.json" for the message below.
    const std::filesystem::path final_path = (Headless.snap_dir / "final.json").lexically_normal();
    // The hint names the file, so it is given only when the file was written and no script option
    // was used. A failed write leaves the exit status as the run gave it.
    if (Write_Text_File(final_path, Snapshot_Text(final_record)) && !options.keys && !options.keys_file)
        Say_What_Ran_Without_A_Script(exit_code, final_path);
    Write_Picture("final.png");
    return exit_code;
}

}  // namespace frontends
