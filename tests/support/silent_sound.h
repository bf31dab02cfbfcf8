// A sound output for in-process runs of a host loop: nothing comes out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "frontends/shared/sound_output.h"

namespace test_support {

class Silent_Sound final : public frontends::Sound_Output {
public:
    bool Start(const std::optional<std::string>&, bool, std::string&) override { return true; }
    bool Playing() const override { return false; }
    void Update(uint64_t) override {}
    bool Active() const override { return false; }
    bool Finish(std::string&) override { return true; }
};

}  // namespace test_support
