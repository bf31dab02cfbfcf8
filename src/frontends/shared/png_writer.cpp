/*
 * Writes a grid of 0x00RRGGBB pixels to a PNG file, with libpng loaded at run time instead of
 * linked. Write_Png checks the size, repacks the pixels as RGB bytes, gets the library from Png,
 * opens the file and lets Encode run the libpng calls; a Png_Sink releases the file and the libpng
 * structures on each way out. libpng's errors come back through a longjmp into Encode, with their
 * text left in Png_Error. Without APPGEN_PNG the same functions exist but report failure, while
 * Write_Screen_Png is common to both builds.
 */
#include "frontends/shared/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/shared/vga_renderer.h"

#ifdef APPGEN_PNG
#include <dlfcn.h>
#include <png.h>

#include <optional>
#endif

namespace frontends {

#ifdef APPGEN_PNG

namespace {

// libpng (and the zlib under it) is loaded when a picture is first wanted,
// so that a run that writes none maps neither.
struct Libpng {
    // decltype takes the types from png.h without calling or linking the functions, so a pointer
    // cannot drift from the header's signature.
    decltype(&png_create_write_struct) create_write_struct;
    decltype(&png_create_info_struct) create_info_struct;
    decltype(&png_destroy_write_struct) destroy_write_struct;
    decltype(&png_set_longjmp_fn) set_longjmp_fn;
    decltype(&png_longjmp) longjmp;
    decltype(&png_init_io) init_io;
    decltype(&png_set_IHDR) set_IHDR;
    decltype(&png_write_info) write_info;
    decltype(&png_write_image) write_image;
    decltype(&png_write_end) write_end;
};

// Needs the second macro around it: '#' does not expand its argument, so used directly it would
// give the text "PNG_LIBPNG_VER_DLLNUM" instead of "16".
#define APPGEN_TEXT(x) #x
#define APPGEN_SONAME(dll, so) "libpng" APPGEN_TEXT(dll) ".so." APPGEN_TEXT(so)
// The library this build was compiled against: libpng16.so.16.
constexpr const char* Libpng_Soname = APPGEN_SONAME(PNG_LIBPNG_VER_DLLNUM, PNG_LIBPNG_VER_SONUM);
#undef APPGEN_SONAME
#undef APPGEN_TEXT

template <typename Function>
bool Take(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Null where the library cannot be loaded.
const Libpng* Png() {
    // Tried once; the outcome, failure included, is kept for the rest of the run. On success the
    // library stays open, since the pointers lead into it.
    static const std::optional<Libpng> loaded = []() -> std::optional<Libpng> {
        void* library = dlopen(Libpng_Soname, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return std::nullopt;
        Libpng png{};
        // All or nothing: one missing function closes the library again, so callers need not check
        // single pointers.
        if (Take(library, "png_create_write_struct", png.create_write_struct) &&
            Take(library, "png_create_info_struct", png.create_info_struct) &&
            Take(library, "png_destroy_write_struct", png.destroy_write_struct) &&
            Take(library, "png_set_longjmp_fn", png.set_longjmp_fn) &&
            Take(library, "png_longjmp", png.longjmp) && Take(library, "png_init_io", png.init_io) &&
            Take(library, "png_set_IHDR", png.set_IHDR) && Take(library, "png_write_info", png.write_info) &&
            Take(library, "png_write_image", png.write_image) &&
            Take(library, "png_write_end", png.write_end))
            return png;
        dlclose(library);
        return std::nullopt;
    }();
    return loaded ? &*loaded : nullptr;
}

struct Png_Sink {
    const Libpng& lib;
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    // The libpng structure goes first and the file after it, because the structure still refers to
    // the file. Members not yet set are null and skipped.
    ~Png_Sink() {
        if (png != nullptr) lib.destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// libpng reports a failure by longjmp; the message is kept for the caller.
std::string Png_Error;

// libpng requires that an error handler does not return. The message is stored before the jump,
// which lands in Encode's setjmp with the value 1.
void On_Png_Error(png_structp png, png_const_charp message) {
    Png_Error = message;
    Png()->longjmp(png, 1);
}

// Drops warnings; without a handler libpng would print them to stderr.
void On_Png_Warning(png_structp, png_const_charp) {}

// Kept apart from Write_Png so that no object with a destructor lives in the
// frame that setjmp marks.
bool Encode(Png_Sink& sink, int width, int height, const std::vector<png_bytep>& rows) {
    const Libpng& lib = sink.lib;
    // png_jmpbuf, through the library as loaded.
    if (setjmp(*lib.set_longjmp_fn(sink.png, longjmp, sizeof(jmp_buf)))) return false;
    // From here on a libpng error returns to the setjmp above, and Encode gives false. The jump
    // point must be set before the first of these calls.
    lib.init_io(sink.png, sink.file);
    lib.set_IHDR(sink.png, sink.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    lib.write_info(sink.png, sink.info);
    lib.write_image(sink.png, const_cast<png_bytepp>(rows.data()));
    // No info structure: nothing is to be written after the image but the end of the file.
    lib.write_end(sink.png, nullptr);
    return true;
}

}  // namespace

bool Png_Available() {
    return Png() != nullptr;
}

bool Write_Png(const std::string& path, int width, int height, std::span<const uint32_t> pixels,
               std::string& error) {
    // The signs are tested first, because a negative int cast to size_t would become huge. The
    // product is made in size_t, so it cannot overflow an int. Extra pixels are allowed and
    // ignored.
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "no picture to write to " + path;
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        // The cast keeps the low eight bits: 0x00123456 gives 0x12, 0x34, 0x56.
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    // The rows point into `rgb`, which must not be resized before Encode is done.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgb.data() + y * static_cast<std::size_t>(width) * 3;

    // Before the fopen on purpose: "wb" empties an existing file, which thus survives when the
    // library is missing.
    const Libpng* lib = Png();
    if (lib == nullptr) {
        error = "cannot write " + path + ": " + Libpng_Soname + " cannot be loaded";
        return false;
    }
    Png_Sink sink{*lib};
    sink.file = std::fopen(path.c_str(), "wb");
    if (sink.file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    sink.png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, On_Png_Error, On_Png_Warning);
    if (sink.png != nullptr) sink.info = lib->create_info_struct(sink.png);
    // Covers both failures, since `info` also stays null when there was no write structure to make
    // it for.
    if (sink.info == nullptr) {
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    // Drops the message of an earlier picture, as Png_Error outlives the call.
    Png_Error.clear();
    if (!Encode(sink, width, height, rows)) {
        error = "cannot write " + path + ": " + Png_Error;
        return false;
    }
    // Flushed here so that a full disk shows up as an error. errno is saved at once because fclose
    // may change it.
    const bool written = std::fflush(sink.file) == 0 && std::ferror(sink.file) == 0;
    const int saved_errno = errno;
    const bool closed = std::fclose(sink.file) == 0;
    // Keeps the sink's destructor from closing the file a second time.
    sink.file = nullptr;
    if (!written || !closed) {
        error = "cannot write " + path + ": " + std::strerror(written ? errno : saved_errno);
        return false;
    }
    return true;
}

#else

bool Png_Available() {
    return false;
}

// Fails before touching the file, so whatever is at `path` stays as it is.
bool Write_Png(const std::string& path, int, int, std::span<const uint32_t>, std::string& error) {
    error = "cannot write " + path + ": this build has no PNG support (libpng was not found)";
    return false;
}

#endif

// Takes the screen at the moment of the call. The picture is rendered before Write_Png can fail,
// even in a build without PNG support.
bool Write_Screen_Png(const std::string& path, std::string& error) {
    const Vga_Pixels pixels = Render_Vga(Capture_Vga(), Blink_Phase{});
    return Write_Png(path, Vga_Width, Vga_Height, pixels, error);
}

}  // namespace frontends
