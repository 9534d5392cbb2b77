// Adding and deleting entries of the CharTable, with the header's counters
// that follow from them. The editor, the import and the quiz all keep the
// table through these.
#pragma once

#include <cstdint>
#include <string>

// What the learner is told when no memory is left for a larger table.
constexpr char kTableFullMessage[] = "NO MORE MEMORY TO ADD MORE CHARACTERS, SAVE AND RE-LOAD";
// ... and when the table holds the most entries the dataset can count.
constexpr char kDatasetFullMessage[] =
    "32767 ENTRIES, THE MOST A DATASET HOLDS: NOTHING MORE CAN BE ADDED";

// Whether slot EntryCount is free for a new entry, the table made larger
// when it is full (GrowCharTable).
bool TableHasRoom();
// Why the last TableHasRoom said no: kDatasetFullMessage when the table
// holds the most entries a dataset counts, else kTableFullMessage.
const char* NoRoomMessage();

// What makes two entries the same (for the import a line the dataset holds
// already, for the export one note): the character's code, the reading (its
// low and high byte) and the text, one byte string.
std::string EntryKey(const std::uint8_t* code, int reading, const char* text);

// Completes slot EntryCount as a new entry and counts it (EntryCount + 1):
// the character's code, the reading, LastRight the low 8 bits of
// QuizCounter, RightCount 0, WrongCount 1, the lesson given. The slot's Text
// is the caller's: set it before (SetEntryText), it stays as it is. Returns
// the slot. The table must have room.
int CompleteNewEntry(const std::uint8_t* code, int reading, int lesson);

// Deletes entry e: KnownCount - 1 when it was known, its text released, and
// the last entry of the table moved into slot e (EntryCount - 1). Returns the
// slot the moved entry came from, e itself when e was the last one.
// CharacterCount is the caller's, as only it knows what the character still
// has.
int DeleteEntry(int e);
