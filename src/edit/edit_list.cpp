/*
 * Keeps the one shared EditList in step with the CharTable. Items hold slot numbers, not pointers,
 * so when a table entry moves, its item must be retargeted before the list is used again.
 */
#include "edit/edit_list.h"

#include "data/dataset.h"
#include "data/gb_text.h"

EditListRecord EditList;

bool LeadingRunHolds(const char* text, const std::uint8_t* code) {
  if (text == nullptr) return false;
  // Two bytes at a time over the leading Chinese run, up to the first ASCII
  // byte.
  bool holds = false;
  // Returning false ends the walk, here at the first ASCII byte or the first match.
  ForEachMixedChar(text, [&](int i, int n) {
    if (n == 1) return false;
    holds = SameCode(reinterpret_cast<const std::uint8_t*>(text + i), code);
    return !holds;
  });
  return holds;
}

void BuildEditList(const std::uint8_t* code, int reading) {
  std::vector<EditItem>& items = EditList.items;
  items.clear();
  // The list can never hold more items than the table has slots.
  items.reserve(static_cast<std::size_t>(Capacity));
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    const bool same_character = entry.Code[0] == code[0] && entry.Code[1] == code[1];
    // An entry is listed once, even when its code and its text both match.
    if (same_character && entry.Reading == reading) {
      items.push_back({i, false});
    } else if (same_character || LeadingRunHolds(entry.Text, code)) {
      items.push_back({i, true});
    }
  }
}

int AppendOwnItem(int entry) {
  EditList.items.push_back({entry, false});
  return static_cast<int>(EditList.items.size()) - 1;
}

void RemoveEditItem(int j) {
  std::vector<EditItem>& items = EditList.items;
  if (j < 0 || j >= static_cast<int>(items.size())) return;
  items.erase(items.begin() + j);
}

// During a deletion the deleted entry's item still holds new_entry, so two items share that slot
// until RemoveEditItem drops one by position.
void RetargetEditItem(int entry, int new_entry) {
  for (EditItem& item : EditList.items) {
    if (item.entry == entry) {
      item.entry = new_entry;
      return;
    }
  }
}

int EditItemCount() { return static_cast<int>(EditList.items.size()); }
