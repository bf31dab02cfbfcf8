// The web page's sound output: the speaker rendered to PCM and handed to
// the page, which plays it through Web Audio from the first gesture on. No
// WAV file on the page.
#pragma once

#include "frontends/shared/sound_output.h"

namespace frontends {

Sound_Output& Page_Sound();

}  // namespace frontends
