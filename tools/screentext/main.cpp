// screentext SHOT.png [FONT_FOLDER]: prints the text rows of a screenshot as
// UTF-8, one line each, up to the last row that holds anything. The fonts
// are CCLIB.16 and CCLIBF.16 of FONT_FOLDER, by default of the folder the
// program's data files come from (TAVILU_SHARE, or the share folder).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "screentext/screentext.h"

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: screentext SHOT.png [FONT_FOLDER]\n");
    return 2;
  }
  std::string folder;
  if (argc == 3) {
    folder = argv[2];
  } else {
    if (const char* share = std::getenv("TAVILU_SHARE"); share != nullptr) SetShareFolder(share);
    folder = DataFilePath("CCLIB.16");
    const std::size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : folder.substr(0, slash);
  }
  if (!FileExists((folder + "/CCLIB.16").c_str()) && !FileExists((folder + "/CCLIBF.16").c_str())) {
    std::fprintf(stderr,
                 "screentext: no CCLIB.16 or CCLIBF.16 in %s: Chinese characters read as ?\n",
                 folder.c_str());
  }
  std::string error;
  const std::vector<std::string> rows = ReadScreenText(argv[1], folder, &error);
  if (!error.empty()) {
    std::fprintf(stderr, "screentext: %s\n", error.c_str());
    return 1;
  }
  std::size_t shown = rows.size();
  while (shown > 0 && rows[shown - 1].empty()) --shown;
  for (std::size_t i = 0; i < shown; ++i) std::printf("%s\n", rows[i].c_str());
  return 0;
}
