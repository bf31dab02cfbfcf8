/*
 * Runs a program on a front end's host and reports errors on standard error. Both refusals, no
 * host and no sound, go through leave and return Exit_Refused before enter or the program runs, so
 * leave must cope with a run that never entered.
 */
#include "frontends/shared/host_run.h"

#include <cstdio>
#include <string>

#include "data/shown_name.h"
#include "platform/clock.h"
#include "platform/halt.h"
#include "platform/machine.h"

namespace frontends {

void Complain(std::string_view message) {
    // A file name in it (one given on the command line) acts on no terminal.
    const std::string shown = data::Shown_Name(message);
    std::fprintf(stderr, "appgen: %s\n", shown.c_str());
}

int Run_On_Host(const Options& options, Program program, Sound_Output& sound, const Host_Steps& steps) {
    platform::Power_On(options.machine);
    const auto leave = [&] {
        if (steps.leave) steps.leave();
    };
    platform::Host* host = steps.make();
    if (host == nullptr) {
        leave();
        return Exit_Refused;
    }
    std::string error;
    if (!sound.Start(options.audio_out, steps.play, error)) {
        Complain(error);
        leave();
        return Exit_Refused;
    }
    if (steps.enter) steps.enter();
    platform::Attach_Host(host);
    const int code = platform::Run_Program(program);
    platform::Attach_Host(nullptr);
    leave();
    // A failure to finish the sound is only reported: the program's own exit code stands.
    if (!sound.Finish(error)) Complain(error);
    return code;
}

}  // namespace frontends
