/*
 * Finds the SDL module beside the running executable, loads it on first use and runs the window
 * through the function pointers taken from it. A successful load is remembered for the rest of the
 * process; a failed one leaves nothing behind, so the next call tries again. Errors travel back as
 * text, which is printed when no window can be run.
 */
#include "frontends/window/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace frontends {

namespace {

constexpr const char* Module_Name = "appgen_sdl.so";
constexpr int Failure_Exit_Code = 2;

Sdl_Module Module;
bool Loaded = false;

// A failed lookup leaves `entry` null and fills `error`. dlerror may itself return null, when the
// symbol exists but its value is null, hence the text of its own.
template <typename Entry>
bool Find(void* handle, const char* name, Entry& entry, std::string& error) {
    entry = reinterpret_cast<Entry>(dlsym(handle, name));
    if (entry != nullptr) return true;
    const char* why = dlerror();
    error = why != nullptr ? why : std::string(name) + " is missing";
    return false;
}

}  // namespace

std::string Sdl_Module_Path() {
    std::error_code failed;
    // The link names the executable itself, so the current directory does not matter:
    // /opt/x/appgen gives /opt/x/appgen_sdl.so. If it cannot be read, the bare name leaves the
    // search to dlopen.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return Module_Name;
    return (self.parent_path() / Module_Name).string();
}

const Sdl_Module* Load_Sdl_Module(std::string& error) {
    if (Loaded) return &Module;
    // Kept loaded to the end: SDL's threads and handlers live in it.
    void* handle = dlopen(Sdl_Module_Path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "cannot load " + Sdl_Module_Path();
        return nullptr;
    }
    // Filled aside and copied to Module only when all the entries are there, so a partly filled
    // table is never handed out.
    Sdl_Module found{};
    if (!Find(handle, "appgen_sdl_run_window", found.run_window, error) ||
        !Find(handle, "appgen_sdl_audio_open", found.audio_open, error) ||
        !Find(handle, "appgen_sdl_audio_queue", found.audio_queue, error) ||
        !Find(handle, "appgen_sdl_audio_queued", found.audio_queued, error) ||
        !Find(handle, "appgen_sdl_audio_clear", found.audio_clear, error) ||
        !Find(handle, "appgen_sdl_audio_close", found.audio_close, error)) {
        dlclose(handle);
        return nullptr;
    }
    Module = found;
    Loaded = true;
    return &Module;
}

// Looks for the file without loading it, so true does not promise that the load will succeed. The
// error code keeps a failed look from throwing; it counts as no.
bool Window_Built() {
    std::error_code failed;
    return std::filesystem::is_regular_file(Sdl_Module_Path(), failed);
}

int Run_Window(const Options& options, Program program) {
    std::string error;
    const Sdl_Module* module = Load_Sdl_Module(error);
    if (module == nullptr) {
        std::fprintf(stderr, "appgen: the window front end is not available: %s\n", error.c_str());
        return Failure_Exit_Code;
    }
    return module->run_window(&options, program);
}

}  // namespace frontends
