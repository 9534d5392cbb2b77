// The stroke-order screen: an entry's character written stroke by stroke in
// a large square, beside its reading and text. A stroke comes about every
// half second, in the highlight colour while it is the newest (dotted on the
// two-colour modes), then in the text colour, its number at its start. Any
// key draws the next stroke at once, R writes the character again from the
// first stroke, Esc puts the screen back exactly as it was.
#pragma once

#include "data/dataset.h"

// How long each stroke is the newest before the next one comes.
constexpr int kStrokeMilliseconds = 500;

// The message-row note for a character without strokes, the character after
// it.
constexpr char kNoStrokesNote[] = "No stroke order for ";

// Shows the strokes of the entry's character until Esc; false, with nothing
// drawn, when STROKES.DIC has none for it.
bool ShowStrokeOrder(const CharEntry& entry);
