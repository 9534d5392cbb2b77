// The Utilities menu: listing, printing and importing entries.
#pragma once

void RunUtilitiesMenu();
