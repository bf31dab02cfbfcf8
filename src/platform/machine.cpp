/*
 * Holds the current configuration and brings the emulated devices to their starting state by
 * calling their resets one after another.
 */
#include "platform/machine.h"

#include "platform/bios_video.h"
#include "platform/char_generator.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/heap.h"
#include "platform/io_ports.h"
#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"
#include "platform/speaker.h"
#include "platform/vga_graphics.h"
#include "platform/vga_palette.h"
#include "platform/vga_sequencer.h"
#include "platform/video_memory.h"

namespace platform {

namespace {

Machine_Config Current;

}  // namespace

void Power_On(const Machine_Config& config) {
    // Stored before the resets run, so that code calling Config() during them gets the new
    // settings.
    Current = config;
    Clock_Reset();
    Io_Ports_Reset();
    Bios_Video_Reset();
    Video_Memory_Reset();
    Sequencer_Reset();
    Graphics_Reset();
    Char_Generator_Reset();
    Palette_Reset();
    Speaker_Reset();
    Keyboard_Reset();
    Mouse_Reset(config.mouse);
    Console_Reset();
    // Every block handed out earlier is gone after this, so old heap offsets must not be used or
    // freed.
    Heap_Reset(config.heap_bytes);
}

const Machine_Config& Config() {
    return Current;
}

bool Parse_Adapter(std::string_view name, Adapter& adapter) {
    struct Adapter_Name {
        std::string_view name;
        Adapter adapter;
    };
    static constexpr Adapter_Name Names[] = {
        {"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga}, {"mda", Adapter::Mda}};
    for (const Adapter_Name& entry : Names) {
        // The match is exact, so "VGA" in capitals fails. The output is written only on a match,
        // and a default the caller put there survives a failure.
        if (entry.name == name) {
            adapter = entry.adapter;
            return true;
        }
    }
    return false;
}

}  // namespace platform
