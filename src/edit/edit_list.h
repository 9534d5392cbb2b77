// The character editor's list: every entry of the CharTable that concerns the
// character being edited. Own items are the entries of the character with the
// reading being edited; the learner can edit them. Other items (shown with
// "*") are the entries of the character with another reading and those of
// other characters whose phrase holds it; they can only be deleted.
#pragma once

#include <cstdint>
#include <vector>

struct EditItem {
  int entry;   // index into the CharTable
  bool other;  // false: an own item
};

// Items in table order as built, then in the order they were added. The list
// is never cut: however many entries concern a character, each is listed.
struct EditListRecord {
  std::vector<EditItem> items;
};

extern EditListRecord EditList;

// True when the entry's text begins with a run of GB2312 characters (the part
// before its first ASCII byte, such as the "__" of the entry's own character)
// that holds the character.
bool LeadingRunHolds(const char* text, const std::uint8_t* code);

// Rebuilds EditList for the character code and the reading (a PinyinTable
// line), visiting entries 0 to EntryCount - 1 in table order.
void BuildEditList(const std::uint8_t* code, int reading);

// Appends an own item for entry; returns its list index.
int AppendOwnItem(int entry);

// Removes item j, moving the later items up.
void RemoveEditItem(int j);

// The item that refers to entry now refers to new_entry (after the table
// moved that entry into another slot). Nothing when no item refers to it.
void RetargetEditItem(int entry, int new_entry);

int EditItemCount();
