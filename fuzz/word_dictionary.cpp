// WORD.DIC and the word search: any file, searched for any character through
// a buffer of any size the free memory allows, then one suggestion chosen
// and turned into an entry's text, as F2 of the editor does.
//
// Input: 2 bytes free memory for the buffer (1..65536 bytes), 2 bytes the
// character searched for, 1 byte the key pressed at the suggestions, then
// the bytes of WORD.DIC.
#include "data/word_dictionary.h"

#include <cstring>

#include "data/dataset.h"
#include "fuzz_target.h"
#include "platform/keyboard.h"
#include "platform/memory.h"
#include "platform/platform.h"

TAVILU_FUZZ_TARGET(word_dictionary) {
  StartFuzzGraphics();
  FuzzInput input(data, size);
  const std::size_t free_bytes = static_cast<std::size_t>(input.Take(2)) + 1;
  const auto code_word = static_cast<std::uint16_t>(input.Take(2));
  const std::uint8_t character[2] = {static_cast<std::uint8_t>(code_word & 0xFF),
                                     static_cast<std::uint8_t>(code_word >> 8)};
  const auto key = static_cast<std::uint8_t>(input.Take(1));
  WriteFuzzFile("WORD.DIC", input.rest(), input.rest_size());

  FUZZ_CHECK(OpenWordDictionary().empty());
  const std::size_t saved_memory = FreeMemory();
  SetMemoryLimit(free_bytes);
  const bool buffered = OpenWordBuffer();
  SetMemoryLimit(saved_memory);
  if (buffered) {
    FUZZ_CHECK(WordChunkBytes > 0 && static_cast<std::size_t>(WordChunkBytes) <= free_bytes);
  }

  SuggestionList list;
  std::memset(list, 0x55, sizeof list);
  const int found = SearchWords(character, list);
  FUZZ_CHECK(found >= 0 && found <= kSuggestionSlots);
  if (!buffered) FUZZ_CHECK(found == 0);
  for (int k = 0; k < found; ++k) {
    FUZZ_CHECK(std::memchr(list[k], '\0', kSuggestionBytes) != nullptr);
    FUZZ_CHECK(std::strchr(list[k], '\n') == nullptr);
  }

  // The suggestion screen, with the key given: a letter chooses a line.
  CharEntry slot{};
  CharEntry* saved_table = CharTable;
  const int saved_capacity = Capacity;
  CharTable = &slot;
  Capacity = 1;
  ClearQueuedKeys();
  QueueKey(key);
  int given = 0;
  try {
    given = SuggestWords(0, character);
  } catch (const QuitRequest&) {
    ClearQuitRequest();  // the keys ran out: nothing was chosen
  }
  ClearQueuedKeys();
  FUZZ_CHECK(given == 0 || given == 1);
  if (given == 1) {
    FUZZ_CHECK(slot.Text != nullptr);
    // A text line of the dataset: at most 78 bytes, ending in "=".
    const std::size_t length = std::strlen(slot.Text);
    FUZZ_CHECK(length >= 1 && length <= static_cast<std::size_t>(kMaxTextBytes));
    FUZZ_CHECK(slot.Text[length - 1] == '=');
  } else {
    FUZZ_CHECK(slot.Text == nullptr);
  }
  Release(slot.Text);
  CharTable = saved_table;
  Capacity = saved_capacity;

  ReleaseWordBuffer();
  CloseWordDictionary();
  return 0;
}
