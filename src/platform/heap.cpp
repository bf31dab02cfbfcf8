#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <memory>
#include <new>

#include "platform/halt.h"

namespace platform {

namespace {

constexpr std::size_t Unit = 8;

// The runtime's "invalid pointer operation".
constexpr int Invalid_Pointer_Exit_Code = 204;

struct Free_Arena {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};

// The arena comes zeroed from calloc, so its pages are the system's shared
// zero page until the program writes to them: a run that uses a few
// kilobytes of a 600,000-byte heap keeps a few kilobytes resident.
struct Arena {
    std::unique_ptr<uint8_t[], Free_Arena> bytes;
    std::size_t length = 0;

    std::size_t size() const { return length; }
    uint8_t* data() const { return bytes.get(); }
};

struct Heap_State {
    Arena arena;                           // the first unit stays unused, so no block is at 0
    std::map<Heap_Ptr, std::size_t> free;  // offset -> bytes, in address order
};

Heap_State Heap;

std::size_t Round_Up(std::size_t size) {
    return size == 0 ? Unit : (size + Unit - 1) / Unit * Unit;
}

bool Inside_Arena(Heap_Ptr ptr, std::size_t bytes) {
    // The pointer is compared with the arena size before the subtraction, which would wrap to a
    // huge number for a pointer past the end.
    return ptr >= Unit && ptr % Unit == 0 && ptr <= Heap.arena.size() && bytes <= Heap.arena.size() - ptr;
}

}  // namespace

void Heap_Reset(std::size_t bytes) {
    // Offsets are 32-bit, as a real-mode heap's could never reach that far.
    const std::size_t usable = std::min<std::size_t>(bytes, 0xFFFF0000u) / Unit * Unit;
    Heap.arena = {};
    Heap.arena.bytes.reset(static_cast<uint8_t*>(std::calloc(Unit + usable, 1)));
    if (!Heap.arena.bytes) throw std::bad_alloc();
    Heap.arena.length = Unit + usable;
    Heap.free.clear();
    if (usable > 0) Heap.free.emplace(static_cast<Heap_Ptr>(Unit), usable);
}

Heap_Ptr Get_Mem(std::size_t size) {
    // Turns away huge sizes before Round_Up, where adding Unit - 1 could wrap and yield a tiny
    // block.
    if (size > Heap.arena.size()) return Nil;
    const std::size_t bytes = Round_Up(size);
    for (auto it = Heap.free.begin(); it != Heap.free.end(); ++it) {
        if (it->second < bytes) continue;
        const Heap_Ptr ptr = it->first;
        const std::size_t left = it->second - bytes;
        Heap.free.erase(it);
        // The rest of the range stays free: asking for 10 bytes of a 64-byte range at 8 takes 16,
        // returns 8 and leaves 48 at 24.
        if (left > 0) Heap.free.emplace(static_cast<Heap_Ptr>(ptr + bytes), left);
        return ptr;
    }
    return Nil;
}

void Free_Mem(Heap_Ptr ptr, std::size_t size) {
    const std::size_t bytes = Round_Up(size);
    if (!Inside_Arena(ptr, bytes)) Halt(Invalid_Pointer_Exit_Code);
    // A block that overlaps free space was never allocated, or is freed twice.
    auto next = Heap.free.lower_bound(ptr);
    if (next != Heap.free.end() && next->first < ptr + bytes) Halt(Invalid_Pointer_Exit_Code);
    if (next != Heap.free.begin()) {
        const auto prev = std::prev(next);
        if (prev->first + prev->second > ptr) Halt(Invalid_Pointer_Exit_Code);
    }

    Heap_Ptr start = ptr;
    std::size_t length = bytes;
    // Merging keeps free ranges from ever touching, so Max_Avail can look at single entries. With
    // 16 bytes free at 8 and 24 free at 40, freeing 16 at 24 first absorbs the later range (length
    // 40), then the earlier one, leaving 56 at 8.
    if (next != Heap.free.end() && next->first == ptr + bytes) {
        length += next->second;
        next = Heap.free.erase(next);
    }
    if (next != Heap.free.begin()) {
        const auto prev = std::prev(next);
        if (prev->first + prev->second == ptr) {
            start = prev->first;
            length += prev->second;
            Heap.free.erase(prev);
        }
    }
    Heap.free.emplace(start, length);
}

std::size_t Max_Avail() {
    std::size_t largest = 0;
    for (const auto& [ptr, bytes] : Heap.free)
        largest = std::max(largest, bytes);
    return largest;
}

std::size_t Mem_Avail() {
    std::size_t total = 0;
    for (const auto& [ptr, bytes] : Heap.free)
        total += bytes;
    return total;
}

std::span<uint8_t> Heap_Bytes(Heap_Ptr ptr, std::size_t size) {
    if (!Inside_Arena(ptr, size)) Halt(Invalid_Pointer_Exit_Code);
    return {Heap.arena.data() + ptr, size};
}

}  // namespace platform
