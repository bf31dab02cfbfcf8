// The eight full-screen text images: 80 x 25 cells of character and
// attribute, 4000 bytes, the layout of the colour text page. Generated at
// build time from the readable sources in images/.
#pragma once

#include <array>
#include <cstdint>

namespace data {

using Screen_Image = std::array<uint8_t, 4000>;

extern const Screen_Image Fatal_Screen;
extern const Screen_Image Menu_Screen;
extern const Screen_Image Exit_Screen;
// Form images 1-5 (coder, courier, member, distribution site, headquarters
// board) at indexes 0-4; images 4 and 5 are identical.
extern const std::array<Screen_Image, 5> Form_Images;

}  // namespace data
