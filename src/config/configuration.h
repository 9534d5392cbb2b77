// The configuration options screen: the settings the dataset header keeps.
#pragma once

void EditConfiguration();
