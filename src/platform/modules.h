// The program's modules: the window (tavilu-sdl.so) and the voice
// (tavilu-espeak.so), each a shared library of its own that the program loads
// only when it is first wanted, so that the program runs where a module or
// its libraries are missing, and runs that need neither never load them.
#pragma once

#include <string>

// Loads the module `name` from beside the program (a build), else from
// <prefix>/<libdir>/tavilu beside the installed program, else from the
// configured installation folder. Returns the dlopen handle, never closed (a
// module's code must outlive every call into it), or null with the reason in
// *why: the places looked in and what the loader said of each one there.
void* LoadModule(const char* name, std::string* why);
