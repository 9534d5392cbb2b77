// The main menu: the title, the dataset's counts and the nine items, until
// the learner chooses item 9.
#pragma once

void DrawMainMenu();
void RunMainMenu();
