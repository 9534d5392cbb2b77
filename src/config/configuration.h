// The configuration options screen: the settings the dataset header keeps
// (quiz size, lesson of new entries, colours, main font, difference level,
// printer type).
#pragma once

// Main-menu item 7. Works on a copy of the header and copies it back at the
// end: the values reach the dataset file when it is saved.
void EditConfiguration();
