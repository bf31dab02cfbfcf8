// The character the pop-up menu draws in front of its highlighted entry (a
// small right-pointing triangle), which front ends read off the text page
// to know which entry the menu's attention is on.
#pragma once

#include <cstdint>

namespace data {

constexpr uint8_t Menu_Marker_Char = 16;

}  // namespace data
