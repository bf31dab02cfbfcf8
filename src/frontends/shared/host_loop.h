// Real time for the emulated PC, shared by every real-time front end
// (terminal, window, a caller's session, a web page). The loop paces
// emulated time against the host clock, runs the front end's timers,
// decides when a frame is due, feeds the sound output, and holds the keys
// that wait for room in the PC's 16-slot keyboard buffer. A front end only
// does its own I/O, through Host_Io.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "frontends/shared/pc_keys.h"
#include "frontends/shared/sound_output.h"
#include "platform/host.h"

namespace frontends {

// The PC mouse moves 8 mickeys a cell.
constexpr int Mickeys_Per_Cell = 8;

// The tones the speaker started since `seen`, a place in its timeline that
// moves on to the end.
std::size_t Tones_Since(std::size_t& seen);
// A bell for each of those tones, unless an audio device of `sound` plays
// the speaker itself.
void Append_Bells(std::string& out, std::size_t& seen, const Sound_Output& sound);

// What a front end does for the loop: its own I/O and nothing else. Times
// are host microseconds on the loop's clock (Host_Loop::Real_Us).
class Host_Io {
public:
    virtual ~Host_Io() = default;

    // Blocks until host input is ready to read, or until `deadline_us`
    // (none: no limit). True when input is ready. May return early (a
    // signal); the loop then asks again.
    virtual bool Wait_Input(std::optional<uint64_t> deadline_us) = 0;
    // Takes the input that is ready and hands it to the loop's Deliver_*
    // calls. Never blocks.
    virtual void Read_Input() = 0;
    // Shows the PC as it is now, if that differs from what is shown. The
    // answer is the next moment the picture changes by itself (a blink
    // phase), or none.
    virtual std::optional<uint64_t> Present(uint64_t now_us) = 0;
    // The picture shown lags the PC's (the output has not taken the last
    // frame, or the display is not ready yet): the loop presents again at
    // its next rounds, within delays too, and gives the last frame up to
    // Last_Frame_Us at the end.
    virtual bool Frame_Held() const { return false; }
    // The program's last screen stays with the person through a last
    // Present before Finish (else the front end leaves it its own way).
    virtual bool Wants_Last_Frame() const { return false; }
    // The soonest moment one of the front end's own timers (a lone Esc, a
    // held click) needs a look, and running those that are due.
    virtual std::optional<uint64_t> Timer_Due() { return std::nullopt; }
    virtual void Run_Timers(uint64_t /*now_us*/) {}
    // The program waits for input with its keyboard buffer empty (asked on
    // every round of the wait): input the front end holds for the program's
    // next look goes in now.
    virtual void Program_Looks() {}
    // The program starts (true) or stops (false) waiting for input: where
    // input is fed at the program's waits (a key script), the feeder learns
    // of them here.
    virtual void Program_Waiting(bool /*waiting*/) {}
    // The program ended with `code`: put the host back.
    virtual void Finish(int code) = 0;
};

// Host microseconds: the steady clock by default; tests give their own.
using Host_Clock = uint64_t (*)();

class Host_Loop final : public platform::Host {
public:
    // The loop feeds `sound` with the speaker as emulated time passes.
    Host_Loop(Host_Io& io, Sound_Output& sound, Host_Clock clock = nullptr);

    uint64_t Real_Us() const;
    const Sound_Output& Sound() const { return sound_; }

    // For the front end's Read_Input and timers. Keys that find the PC's
    // buffer full (a burst faster than the program takes them) are held and
    // fed as it empties, up to Held_Key_Limit. The keys of a paste go one at
    // a time, and the rest of the paste is dropped at the first one the
    // program refuses with a tone, or when a key is typed meanwhile.
    void Deliver_Key(Pc_Key key, bool pasted = false);
    // A key that must not wait behind typing (a caller's way out): the
    // typed characters held and those in the PC's buffer not yet read are
    // dropped; the other keys before it (F10, Enter, Esc) stay, in order.
    void Deliver_Ahead(Pc_Key key);
    // How many keys are held at most (a caller's session holds only what
    // the program takes in a few seconds). At the limit a typed character
    // is dropped, as a full keyboard buffer drops it; any other key (Enter,
    // Esc, F10, a cursor key) takes the place of the newest character held.
    void Set_Held_Key_Limit(std::size_t limit) { held_limit_ = limit; }
    // Motion in mickeys; buttons 0 left, 1 right. A click released at once
    // is held down for Click_Hold_Us, so the program's polling sees it.
    void Deliver_Motion(int dx, int dy);
    void Deliver_Button(int button, bool down);
    // Ctrl-Break, and a stop with `code` (a signal, a closed window, a lost
    // connection); both drop the held keys.
    void Deliver_Break();
    void Deliver_Stop(int code);
    bool Stopping() const { return stop_pending_; }
    std::size_t Held_Keys() const { return held_keys_.size(); }

    // platform::Host
    void Wait_For_Input() override;
    void Pass_Time(uint64_t until_us, bool is_delay) override;
    void Poll() override;
    void Shutdown(int code) override;

    static constexpr std::size_t Held_Key_Limit = 1 << 16;
    // The busy loop may run this far ahead of real time before it sleeps.
    static constexpr uint64_t Busy_Lead_Us = 2'000;
    // While a sound plays, the sound output is fed at least this often.
    static constexpr uint64_t Sound_Slice_Us = 10'000;
    static constexpr uint64_t Click_Hold_Us = 50'000;
    // A mouse button held down repeats its code this often.
    static constexpr uint64_t Button_Repeat_Us = 200'000;
    // When the program ends by itself, a held frame gets this long to go.
    static constexpr uint64_t Last_Frame_Us = 1'000'000;

private:
    // One round: presents when due, waits for input, a timer or `limit_us`,
    // reads what came and runs the timers.
    void Service(std::optional<uint64_t> limit_us, bool present);
    void Feed_Held_Keys();
    void Hold(Pc_Key key, bool pasted);
    void Drop_Paste();
    std::optional<uint64_t> Release_Due() const;
    void Release_Buttons();
    void Catch_Up_Clock();

    struct Held_Key {
        Pc_Key key;
        bool pasted = false;
    };

    Host_Io& io_;
    Sound_Output& sound_;
    Host_Clock clock_;
    uint64_t start_ = 0;
    std::deque<Held_Key> held_keys_;
    std::size_t held_limit_ = Held_Key_Limit;
    std::size_t held_pasted_ = 0;  // how many of them came in a paste
    std::size_t paste_mark_ = 0;   // the speaker timeline's length when the last pasted key went in
    struct Button {
        bool down = false;
        bool release_due = false;  // let go by the person, not yet by the PC
        uint64_t pressed_us = 0;
    };
    std::array<Button, 2> buttons_{};
    bool delivered_ = false;     // input reached the PC since the host call began
    bool stop_pending_ = false;  // a stop or break was handed to the program
};

}  // namespace frontends
