// print-preview FILE.OUT [OUT.pdf] [--png DIR]: the pages of a Tavilu print
// file (HP LaserJet, Epson 24-pin or 9-pin) as a PDF that prints anywhere,
// each page of the print whole on a US-letter sheet of its own, and, with
// --png, one PNG per page (DIR/page-001.png, ...).
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "decoder.h"
#include "layout.h"
#include "output.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: print-preview FILE.OUT [OUT.pdf] [--png DIR]\n"
               "Draws the pages of a Tavilu print file (HP LaserJet, Epson 24-pin or 9-pin),\n"
               "each whole on a US-letter sheet of its own (scaled down where a page would not\n"
               "fit within 1/4 inch of the edges), into a PDF (FILE.pdf unless named; with --png\n"
               "alone, none) and, with --png, one PNG a page into DIR.\n");
  return 2;
}

// The whole file; false with the reason for one that cannot be read (a
// folder among them).
bool ReadAll(const std::string& path, std::vector<std::uint8_t>* bytes, std::string* error) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) {
    *error = std::strerror(errno);
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *error = "a folder, not a print file";
    return false;
  }
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (in == nullptr) {
    *error = std::strerror(errno);
    return false;
  }
  bytes->clear();
  std::uint8_t block[65536];
  std::size_t got;
  while ((got = std::fread(block, 1, sizeof block, in)) > 0)
    bytes->insert(bytes->end(), block, block + got);
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    *error = "read error";
    return false;
  }
  return true;
}

std::string PdfNameFor(const std::string& input) {
  const std::size_t slash = input.find_last_of('/');
  const std::size_t dot = input.find_last_of('.');
  const bool has_extension =
      dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_extension ? input.substr(0, dot) : input) + ".pdf";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> names;
  std::string png_folder;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--png") {
      if (i + 1 >= argc) return Usage();
      png_folder = argv[++i];
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Usage();
    } else {
      names.push_back(arg);
    }
  }
  if (names.empty() || names.size() > 2) return Usage();
  const std::string input = names[0];
  std::string pdf_path;
  if (names.size() == 2) {
    pdf_path = names[1];
  } else if (png_folder.empty()) {
    pdf_path = PdfNameFor(input);
  }

  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadAll(input, &bytes, &error)) {
    std::fprintf(stderr, "print-preview: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  if (!png_folder.empty()) {
    struct stat st;
    if (stat(png_folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      std::fprintf(stderr, "print-preview: %s: not a folder\n", png_folder.c_str());
      return 1;
    }
  }

  preview::Printer printer = preview::Printer::kLaserJet;
  if (!preview::DetectPrinter(bytes.data(), bytes.size(), &printer)) {
    preview::DecodeResult ignored;
    preview::DecodePrintFile(bytes.data(), bytes.size(), nullptr, &ignored, &error);
    std::fprintf(stderr, "print-preview: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }

  // The PDF is written beside its place and put there when the file decoded
  // whole; the PNGs written are removed again when it did not.
  const std::string pdf_temporary = pdf_path.empty() ? "" : pdf_path + ".part";
  preview::PdfWriter pdf;
  if (!pdf_path.empty() && !pdf.Open(pdf_temporary, printer, &error)) {
    std::fprintf(stderr, "print-preview: %s\n", error.c_str());
    unlink(pdf_temporary.c_str());
    return 1;
  }
  std::vector<std::string> pngs;
  int written = 0;
  auto sink = [&](const preview::PlacedPage& page, std::string* sink_error) {
    ++written;
    if (!pdf_path.empty() && !pdf.AddPage(page, sink_error)) return false;
    if (!png_folder.empty()) {
      char name[32];
      std::snprintf(name, sizeof name, "/page-%03d.png", written);
      pngs.push_back(png_folder + name);
      if (!preview::WritePng(pngs.back(), preview::SheetOf(page, printer), printer, sink_error)) {
        return false;
      }
    }
    return true;
  };
  preview::LayoutResult result;
  bool ok = preview::LayOutPrintFile(bytes.data(), bytes.size(), sink, &result, &error);
  // A print that ejected no page at all still gives one (blank) page.
  if (ok && written == 0) ok = sink(preview::PlacedPage{}, &error);
  if (!pdf_path.empty()) {
    std::string close_error;
    if (!pdf.Close(&close_error) && ok) {
      ok = false;
      error = close_error;
    }
    if (ok && std::rename(pdf_temporary.c_str(), pdf_path.c_str()) != 0) {
      ok = false;
      error = pdf_path + ": " + std::strerror(errno);
    }
    if (!ok) unlink(pdf_temporary.c_str());
  }
  if (!ok) {
    for (const std::string& png : pngs) unlink(png.c_str());
    std::fprintf(stderr, "print-preview: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  std::printf("%s: %s, %d page%s", input.c_str(), preview::PrinterName(printer), written,
              written == 1 ? "" : "s");
  if (result.scale < 1)
    std::printf(", scaled to %d%%", static_cast<int>(std::lround(100 * result.scale)));
  if (!pdf_path.empty()) std::printf(" -> %s", pdf_path.c_str());
  if (!png_folder.empty()) std::printf(" -> %s/page-*.png", png_folder.c_str());
  std::printf("\n");
  return 0;
}
