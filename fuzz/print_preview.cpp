// print-preview's decoder on any bytes: DecodePrintFile either draws the
// sheets of a print of the printer the bytes' set-up names, or refuses them
// with a message; it never reads outside the input or a sheet. Every sheet it
// hands on has the printer's size, and a sheet with dots holds all its rows.
// A print it took is refused without its last byte.
//
// Input: a print file as print-preview reads it.
#include <cstdint>
#include <string>

#include "decoder.h"
#include "fuzz_target.h"

TAVILU_FUZZ_TARGET(print_preview) {
  preview::Printer printer = preview::Printer::kLaserJet;
  const bool detected = preview::DetectPrinter(data, size, &printer);
  const preview::Geometry g = preview::GeometryOf(printer);

  int sheets = 0;
  auto check = [&](const preview::Page& page, std::string*) {
    FUZZ_CHECK(detected);
    FUZZ_CHECK(page.width == g.width && page.height == g.height);
    FUZZ_CHECK(page.bits.empty() ||
               page.bits.size() == static_cast<std::size_t>(page.Stride()) * page.height);
    ++sheets;
    return true;
  };
  preview::DecodeResult result;
  std::string error;
  const bool ok = preview::DecodePrintFile(data, size, check, &result, &error);
  FUZZ_CHECK(ok || !error.empty());
  FUZZ_CHECK(!ok || detected);
  FUZZ_CHECK(sheets <= preview::kMaxPages);
  if (detected) FUZZ_CHECK(result.printer == printer);
  if (ok) FUZZ_CHECK(result.pages == sheets);

  // Without its last byte, a print that decoded is cut short: refused.
  if (ok) {
    preview::DecodeResult cut;
    FUZZ_CHECK(!preview::DecodePrintFile(data, size - 1, nullptr, &cut, &error));
  }
  return 0;
}
