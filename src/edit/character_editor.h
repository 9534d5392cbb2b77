// The character editor: the learner enters a character by its pinyin and
// adds, edits and deletes the entries that concern it.
#pragma once

void EditCharacters();
