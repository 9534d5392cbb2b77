// The Epson-compatible 24-pin driver: a line as one ESC/P bit image of 24-dot
// columns at 180 dots per inch (mode 39).
#pragma once

// Lays the glyph records (already in the printer's column format) side by
// side in the PrinterBuffer and sends ESC \ 112 0, ESC * 39 nL nH, the 3n
// bytes and CR LF. 0, or 1 when the command or the image could not be sent.
int RenderEpson24(const char* line);
