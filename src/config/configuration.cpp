#include "config/configuration.h"

// The configuration screen is not built yet: item 7 returns to the menu.
void EditConfiguration() {}
