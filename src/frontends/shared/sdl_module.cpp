/*
 * Finds the SDL module on disk, loads it with dlopen and hands out a table of its functions.
 * Load_Sdl_Module asks Sdl_Module_Path for the first candidate place that holds a file, looks up
 * the entries and, once it has them all, keeps the table for later calls. The search starts from
 * the program's own file, not from the current directory.
 */
#include "frontends/shared/sdl_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace frontends {

namespace {

constexpr const char* Module_Name = "appgen_sdl.so";
// Where an installed module lies, from the program's directory (bin/ to
// lib/appgen/); the build tree has it beside the program.
#ifdef APPGEN_MODULE_DIR
constexpr const char* Installed_Module_Dir = APPGEN_MODULE_DIR;
#else
constexpr const char* Installed_Module_Dir = "../lib/appgen";
#endif

Sdl_Module Module;
bool Loaded = false;

template <typename Entry>
bool Find(void* handle, const char* name, Entry& entry, std::string& error) {
    entry = reinterpret_cast<Entry>(dlsym(handle, name));
    if (entry != nullptr) return true;
    // dlerror has nothing to say when the symbol exists with a null value, so a text is made up
    // for that case.
    const char* why = dlerror();
    error = why != nullptr ? why : std::string(name) + " is missing";
    return false;
}

std::vector<std::string> Sdl_Module_Places() {
    std::error_code failed;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed) return {};
    const std::filesystem::path dir = self.parent_path();
    // The joining is textual: with the default directory, a program in /opt/app/bin gets
    // /opt/app/lib/appgen/appgen_sdl.so as its second place.
    return {(dir / Module_Name).string(),
            (dir / Installed_Module_Dir / Module_Name).lexically_normal().string()};
}

}  // namespace

std::string Sdl_Module_Path() {
    std::error_code failed;
    for (const std::string& place : Sdl_Module_Places()) {
        // With the error code argument, a place that cannot be examined counts as missing and does
        // not throw.
        if (std::filesystem::is_regular_file(place, failed)) return place;
    }
    return {};
}

const Sdl_Module* Load_Sdl_Module(std::string& error) {
    // Only success is remembered; after a failure the next call searches again.
    if (Loaded) return &Module;
    const std::string path = Sdl_Module_Path();
    if (path.empty()) {
        error = Missing_Module_Text();
        return nullptr;
    }
    // Kept loaded to the end: SDL's threads and handlers live in it.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "cannot load " + path;
        return nullptr;
    }
    // Filled apart from Module, so a failed lookup leaves no half-filled table behind.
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

std::string Missing_Module_Text() {
    std::string text = std::string(Module_Name) + " is not";
    const std::vector<std::string> places = Sdl_Module_Places();
    for (std::size_t i = 0; i < places.size(); ++i)
        text += (i == 0 ? " at " : " nor at ") + places[i];
    return text;
}

}  // namespace frontends
