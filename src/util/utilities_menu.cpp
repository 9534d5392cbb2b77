#include "util/utilities_menu.h"

// The Utilities screens are not built yet: item 8 returns to the menu.
void RunUtilitiesMenu() {}
