// What the editor reads from an entry's text. The text as shown ("__" as the
// entry's own character) is ShownText and the text as stored
// MarkOwnCharacter, both of the dataset (data/dataset.h).
#pragma once

// The FirstSoundAlike of a text: SoundAlikeReading of the reading of its
// first Chinese character, 0 when the first byte that is not ASCII is no
// GB2312 character (or the text is all ASCII).
int FirstSoundAlikeOf(const char* text);
