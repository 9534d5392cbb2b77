// Screenshots: indexed-colour PNG files at the mode's own size. The pixel
// values are the framebuffer's colour numbers and the palette has one entry
// for each colour of the mode, as the adapter shows them now.
#pragma once

#include <string>

#include "platform/framebuffer.h"

// false with *error saying why when the file cannot be written.
bool SaveScreenshot(const Framebuffer& screen, const std::string& path, std::string* error);

// Reads an indexed-colour PNG back: size, pixel values, palette, and the
// colour count (the palette's entries). false with *error for anything that
// is not a readable indexed PNG of at most 16 colours.
bool LoadScreenshot(const std::string& path, Framebuffer* screen, std::string* error);
