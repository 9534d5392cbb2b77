// The Epson-compatible 9-pin driver: a line as two passes of ESC L 8-dot
// bit images at 120 dots per inch, the upper 8 dot rows and then the lower 8.
#pragma once

// ASCII from ASCII.16, Chinese from the main 16x16 screen font. 0, or 1 at
// the first failed send.
int RenderEpson9(const char* line);
