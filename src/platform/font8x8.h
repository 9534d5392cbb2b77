// The built-in 8x8 font of outtextxy: 256 glyphs in PC code-page-437 order,
// 8 bytes each from the top row, the most significant bit leftmost.
#pragma once

#include <cstdint>

extern const std::uint8_t kFont8x8[256][8];
