// The configuration options screen, two pages: the quiz size, the lesson of
// new entries, the three colours and the main font; then the difference level
// and the printer type. Every field shows its value and takes a new one;
// Enter on an empty field keeps it.
#include "config/configuration.h"

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "data/dataset.h"
#include "input/input_field.h"
#include "platform/clock.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "screen/glyph_fonts.h"
#include "screen/graphics_setup.h"
#include "screen/text_cells.h"

static constexpr int kLabelColumn = 10;
static constexpr int kValueColumn = 48;
static constexpr int kNewColumn = 55;
static constexpr int kFieldColumn = 60;
static constexpr int kFieldSize = 10;
static constexpr int kMaxQuizSize = 20;
static constexpr int kHighestLevel = 4;

static std::int16_t ToWord(int value) {
  if (value > INT16_MAX) return INT16_MAX;
  if (value < INT16_MIN) return INT16_MIN;
  return static_cast<std::int16_t>(value);
}

static void DrawNumber(int col, int row, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  DrawTextAt(col, row, text);
}

// The value the field stands for, drawn over what was typed there.
static void ShowInField(int row, int value) {
  ClearLineFrom(kFieldColumn, row);
  DrawNumber(kFieldColumn, row, value);
}

// One numeric field: the label, the value shown, "New: " and the field. An
// empty field keeps the value shown, which is then drawn in the field.
static int ReadNumberField(int row, const char* label, int shown) {
  DrawTextAt(kLabelColumn, row, label);
  DrawNumber(kValueColumn, row, shown);
  DrawTextAt(kNewColumn, row, "New: ");
  char typed[kFieldSize] = {};
  InputField(kFieldColumn, row, typed, sizeof typed);
  if (FieldIsEmpty(typed)) {
    ShowInField(row, shown);
    return shown;
  }
  return FieldNumber(typed);
}

static void ReadColors(DatasetHeader& copy) {
  const int m = getmaxcolor();
  char label[48];
  std::snprintf(label, sizeof label, "Current background color (Max %d): ", m);
  copy.BackgroundColor = ToWord(ReadNumberField(4, label, copy.BackgroundColor));
  std::snprintf(label, sizeof label, "Current foreground color (Max %d): ", m);
  copy.ForegroundColor = ToWord(ReadNumberField(5, label, copy.ForegroundColor));
  if (copy.BackgroundColor == copy.ForegroundColor) {
    DrawTextAt(30, MessageRow, "This computer can't print in invisible ink!");
    if (copy.BackgroundColor == m) {
      copy.ForegroundColor = m != 1 ? 1 : 0;
    } else {
      copy.ForegroundColor = ToWord(m);
    }
    ShowInField(5, copy.ForegroundColor);
    PauseSeconds(2);
    ClearLineFrom(30, MessageRow);
  }
  std::snprintf(label, sizeof label, "Current hilight color (Max %d):", m);
  copy.HighlightColor = ToWord(ReadNumberField(6, label, copy.HighlightColor));
}

// The main font: one key, F for fanti, Enter for the current one, any other
// key for jianti. The fonts are swapped at once when the choice changes.
static void ReadMainFont(DatasetHeader& copy) {
  const bool fanti_now = copy.MainFont != 0;
  DrawTextAt(kLabelColumn, 7, "Main font:");
  DrawTextAt(kValueColumn, 7, fanti_now ? "Fanti" : "Jianti");
  DrawTextAt(kNewColumn, 7, "New: ");
  MoveCursor(kFieldColumn, 7, 1);
  std::uint8_t key = 0;
  // An extended key is read whole and asked again, so that its scan code is
  // never taken for a letter.
  do {
    std::uint8_t scan;
    key = ReadWholeKey(&scan);
  } while (key == 0);
  key = static_cast<std::uint8_t>(std::toupper(key));
  if (key == kKeyEnter) key = fanti_now ? 'F' : 'J';
  const bool fanti = key == 'F';
  DrawTextAt(kFieldColumn, 7, fanti ? "Fanti" : "Jianti");
  if (fanti != fanti_now) {
    if (CacheLoaded) DrawTextAt(30, 8, "Loading new font into memory...");
    SwapFonts();
    ClearLineFrom(30, 8);
    ClearLineFrom(30, MessageRow);
  }
  copy.MainFont = fanti ? 1 : 0;
}

static void ReadLevelAndPrinter(DatasetHeader& copy) {
  ClearRowsFrom(1);
  DrawTextAt(kLabelColumn, 1, "1=Show both Jianti and Fanti for all characters.");
  DrawTextAt(kLabelColumn, 2, "2=Show both only if there is some difference.");
  DrawTextAt(kLabelColumn, 3,
             "3=Show both only if the difference is more than a simplified radical.");
  DrawTextAt(kLabelColumn, 4, "4=Show both only if there are no similarities.");
  DrawTextAt(kLabelColumn, 5, "5=Never show both characters.");
  const int level =
      ReadNumberField(6, "Current level of difference:", copy.DifferenceLevel + 1) - 1;
  copy.DifferenceLevel =
      static_cast<std::int16_t>(level < 0 || level > kHighestLevel ? kHighestLevel : level);

  DrawTextAt(15, 7, "1=HP Laser Jet (See Manual)");
  DrawTextAt(15, 8, "2=Epson compatible 24 Pin");
  DrawTextAt(15, 9, "3=Epson compatible 9 Pin (16bit fonts)");
  // Stored as typed, less one: the print job refuses a type it has no driver
  // for.
  copy.PrinterType = ToWord(ReadNumberField(10, "Printer Type:", copy.PrinterType + 1) - 1);
}

void EditConfiguration() {
  DatasetHeader copy = Header;
  cleardevice();
  setcolor(Header.HighlightColor);
  DrawTextAt(25, 0, "Configuration options");
  setcolor(Header.ForegroundColor);

  int quiz_size = ReadNumberField(2, "Quiz size (Maximum 20):", copy.QuizSize);
  if (quiz_size > kMaxQuizSize) {
    quiz_size = kMaxQuizSize;
    ShowInField(2, quiz_size);
  }
  copy.QuizSize = ToWord(quiz_size);
  copy.CurrentLesson = ToWord(ReadNumberField(3, "Current lesson number:", copy.CurrentLesson));
  ReadColors(copy);
  ReadMainFont(copy);
  ReadLevelAndPrinter(copy);

  Header = copy;
  // Colours typed beyond what this screen shows (or foreground and background
  // alike only after the mode's colour count is applied) are replaced as the
  // next start would replace them, so the rest of the run stays readable.
  ValidateColors();
  SetUpColors();
}
