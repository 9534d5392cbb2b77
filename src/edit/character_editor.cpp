#include "edit/character_editor.h"

// The editor's screens are not built yet: item 1 returns to the menu.
void EditCharacters() {}
