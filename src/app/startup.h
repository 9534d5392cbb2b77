// The start-up load sequence and the shutdown that saves the dataset.
#pragma once

#include <string>

// The dataset file name as opened (the argument, ".DAT" added when it has no
// "."). Also printed in the header of printed lists.
extern std::string DatasetName;

struct StartUpResult {
  bool ok = true;
  std::string message;   // the first failure's text; empty when already printed
  int system_error = 0;  // errno at the failure, for the system's text
};

// Opens or creates the dataset, loads it and every data file in the fixed
// order while the screen is still in text mode, then starts graphics.
StartUpResult StartUp(const std::string& name);

// Writes the dataset back into its file (a damaged dataset's run keeps the
// damaged file as its dated backup). true when saved; false leaves errno set
// and the run as it was: the table, the files and graphics stay, so that the
// learner can go on and the save can be tried again.
bool SaveDatasetFile();

// The end of the run: releases the table and the dictionaries, closes the
// fonts, graphics and the dataset file. It may change errno: a caller that
// reports the save's failure takes errno before.
void EndRun();
