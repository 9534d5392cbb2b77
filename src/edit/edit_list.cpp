#include "edit/edit_list.h"

#include "data/dataset.h"

EditListRecord EditList;

bool LeadingRunHolds(const char* text, const std::uint8_t* code) {
  if (text == nullptr) return false;
  const auto* t = reinterpret_cast<const std::uint8_t*>(text);
  // Two bytes at a time over the leading Chinese run. A first byte right
  // before the terminator has no pair and ends the run.
  for (int i = 0; t[i] >= 0x80 && t[i + 1] != 0; i += 2) {
    if (t[i] == code[0] && t[i + 1] == code[1]) return true;
  }
  return false;
}

void BuildEditList(const std::uint8_t* code, int reading) {
  std::vector<EditItem>& items = EditList.items;
  items.clear();
  // The list can never hold more items than the table has slots.
  items.reserve(static_cast<std::size_t>(Capacity));
  for (int i = 0; i < Header.EntryCount; ++i) {
    const CharEntry& entry = CharTable[i];
    const bool same_character = entry.Code[0] == code[0] && entry.Code[1] == code[1];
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

void RetargetEditItem(int entry, int new_entry) {
  for (EditItem& item : EditList.items) {
    if (item.entry == entry) {
      item.entry = new_entry;
      return;
    }
  }
}

int EditItemCount() { return static_cast<int>(EditList.items.size()); }
