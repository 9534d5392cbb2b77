// The main menu: the title, the dataset's counts and the nine items, until
// the learner chooses item 9.
#pragma once

#include <string>

void DrawMainMenu();
// The menu until item 9 is chosen. A note (why the last save failed) stands on
// the message row of the first drawing, until the next choice redraws.
void RunMainMenu(const std::string& note = "");

// After a save that failed again: the menu with the question on its message
// row, "Not saved again: <why>. Leave without saving? (Y/N)", and one key.
// true for Y.
bool AskLeaveWithoutSaving(int save_error);

// The note after the first failed save: "Not saved: <why>." and how to go on
// (RunMainMenu cuts it where the screen ends).
std::string SaveFailedNote(int save_error);
