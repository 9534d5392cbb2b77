// make-dataset SOURCE.DAT COUNT OUT.DAT: writes a dataset of COUNT entries,
// the entries of SOURCE.DAT repeated in order, each copy in a lesson of its
// own (grow_dataset.h). For trying and measuring the save on a large dataset
// (tools/kill-trials, tools/measure-speed).
#include <cstdio>
#include <cstdlib>

#include "grow_dataset.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make-dataset SOURCE.DAT COUNT OUT.DAT\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  if (!GrowDatasetFrom(argv[1], count)) {
    std::fprintf(stderr, "make-dataset: cannot make %d entries from %s\n", count, argv[1]);
    return 1;
  }
  DosFile* out = OpenFile(argv[3], OpenMode::kCreate);
  const bool written = out != nullptr && WriteDatasetTo(out);
  CloseFile(out);
  if (!written) {
    std::fprintf(stderr, "make-dataset: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
