/*
 * Packs 32-bit pixels into RGB bytes and has libpng write them to a file, or, in a build without
 * libpng, refuses with a message. Write_Png checks the size, lays out the rows and opens the file,
 * then Encode makes the libpng calls that can fail by jumping back. Png_Sink releases whatever is
 * still open on each way out. Png_Error carries libpng's message from the error handler to
 * Write_Png and is shared by all calls, so two writes must not run at once.
 */
#include "frontends/shared/png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "frontends/shared/vga_renderer.h"

#ifdef APPGEN_PNG
#include <png.h>
#endif

namespace frontends {

#ifdef APPGEN_PNG

namespace {

struct Png_Sink {
    std::FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~Png_Sink() {
        if (png != nullptr) png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
        if (file != nullptr) std::fclose(file);
    }
};

// libpng reports a failure by longjmp; the message is kept for the caller.
std::string Png_Error;

void On_Png_Error(png_structp png, png_const_charp message) {
    Png_Error = message;
    // libpng does not allow this handler to return; the jump lands at the setjmp in Encode, which
    // then returns false.
    png_longjmp(png, 1);
}

void On_Png_Warning(png_structp, png_const_charp) {}

// Kept apart from Write_Png so that no object with a destructor lives in the
// frame that setjmp marks.
bool Encode(Png_Sink& sink, int width, int height, const std::vector<png_bytep>& rows) {
    if (setjmp(png_jmpbuf(sink.png))) return false;
    png_init_io(sink.png, sink.file);
    png_set_IHDR(sink.png, sink.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(sink.png, sink.info);
    png_write_image(sink.png, const_cast<png_bytepp>(rows.data()));
    png_write_end(sink.png, nullptr);
    return true;
}

}  // namespace

bool Png_Available() {
    return true;
}

bool Write_Png(const std::string& path, int width, int height, std::span<const uint32_t> pixels,
               std::string& error) {
    if (width <= 0 || height <= 0 ||
        pixels.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
        error = "no picture to write to " + path;
        return false;
    }
    std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
        // 0x00FF8000 becomes the bytes 255, 128, 0; the casts drop the higher bits.
        rgb[3 * i] = static_cast<uint8_t>(pixels[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(pixels[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(pixels[i]);
    }
    // The rows point into rgb, which therefore must keep its size and outlive the call to Encode.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (std::size_t y = 0; y < rows.size(); ++y)
        rows[y] = rgb.data() + y * static_cast<std::size_t>(width) * 3;

    Png_Sink sink;
    sink.file = std::fopen(path.c_str(), "wb");
    if (sink.file == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    sink.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, On_Png_Error, On_Png_Warning);
    if (sink.png != nullptr) sink.info = png_create_info_struct(sink.png);
    // info also stays null when the write struct could not be made, so one test covers both.
    if (sink.info == nullptr) {
        error = "cannot write " + path + ": out of memory";
        return false;
    }
    Png_Error.clear();
    if (!Encode(sink, width, height, rows)) {
        error = "cannot write " + path + ": " + Png_Error;
        return false;
    }
    // Data may still sit in the stdio buffer, so a full disk can show up first at this flush or at
    // the close.
    const bool written = std::fflush(sink.file) == 0 && std::ferror(sink.file) == 0;
    // The close may overwrite errno, so the value from a failed flush is kept.
    const int saved_errno = errno;
    const bool closed = std::fclose(sink.file) == 0;
    // Keeps the destructor from closing the file again.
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

bool Write_Png(const std::string& path, int, int, std::span<const uint32_t>, std::string& error) {
    error = "cannot write " + path + ": this build has no PNG support (libpng was not found)";
    return false;
}

#endif

bool Write_Screen_Png(const std::string& path, std::string& error) {
    const Vga_Pixels pixels = Render_Vga(Capture_Vga(), Blink_Phase{});
    return Write_Png(path, Vga_Width, Vga_Height, pixels, error);
}

}  // namespace frontends
