// Screenshots through libpng. libpng reports errors by longjmp to the
// setjmp of the call in progress; everything those paths touch lives in a
// context record that exists before the setjmp and does not move, and the
// C++ objects it holds are only cleaned up after the jump has come back.
#include "platform/screenshot.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

// Saves a Framebuffer as an indexed-colour PNG and reads one back, each call with a PngContext of
// its own on the stack. Both directions open the file, create the libpng structs with PngError as
// the error handler, aim one row pointer at each line of the pixel buffer and do the libpng work
// in the branch where setjmp returns 0. ok turns true as the last step of that branch, so a jump
// from PngError or a refused image reaches the shared tail with ok still false. That tail destroys
// the structs, closes the file and builds the error text from message.
struct PngContext {
  std::FILE* file = nullptr;
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::string message;
  std::vector<png_bytep> rows;
  bool ok = false;
};

// libpng requires that this handler does not return. The text is copied before the jump, because
// it may sit in a stack frame that the jump discards.
static void PngError(png_structp png, png_const_charp message) {
  auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
  context->message = message;
  std::longjmp(png_jmpbuf(png), 1);
}

// Passed explicitly because a null handler would make libpng print warnings to stderr.
static void PngWarning(png_structp, png_const_charp) {}

// The smallest palette depth that holds every index: 2 colours take 1 bit, 3 or 4 take 2, and 5 to
// 16 take 4.
static int BitDepthFor(int colors) { return colors > 4 ? 4 : colors > 2 ? 2 : 1; }

bool SaveScreenshot(const Framebuffer& screen, const std::string& path, std::string* error) {
  // Checked before fopen, so a refused screen does not truncate a file already at path. The limit
  // of 16 also matches the palette array below.
  if (screen.width <= 0 || screen.height <= 0 || screen.colors < 2 || screen.colors > 16) {
    if (error != nullptr) *error = path + ": no graphics screen to save";
    return false;
  }
  PngContext context;
  context.file = std::fopen(path.c_str(), "wb");
  if (context.file == nullptr) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    return false;
  }
  context.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (context.png != nullptr) context.info = png_create_info_struct(context.png);
  context.rows.resize(static_cast<std::size_t>(screen.height));
  for (int y = 0; y < screen.height; ++y) {
    // Rows point straight into the screen's pixels, one byte each: at width 640, row 2 starts at
    // byte 1280. The cast only satisfies libpng's row type; writing does not change them.
    context.rows[static_cast<std::size_t>(y)] =
        const_cast<png_bytep>(screen.pixels.data() + static_cast<std::size_t>(y) * screen.width);
  }
  PngContext* volatile c = &context;
  if (c->png != nullptr && c->info != nullptr) {
    if (setjmp(png_jmpbuf(c->png)) == 0) {
      png_init_io(c->png, c->file);
      png_set_IHDR(c->png, c->info, static_cast<png_uint_32>(screen.width),
                   static_cast<png_uint_32>(screen.height), BitDepthFor(screen.colors),
                   PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                   PNG_FILTER_TYPE_DEFAULT);
      png_color palette[16];
      for (int i = 0; i < screen.colors; ++i) {
        palette[i].red = screen.palette[static_cast<std::size_t>(i)].r;
        palette[i].green = screen.palette[static_cast<std::size_t>(i)].g;
        palette[i].blue = screen.palette[static_cast<std::size_t>(i)].b;
      }
      png_set_PLTE(c->png, c->info, palette, screen.colors);
      png_write_info(c->png, c->info);
      // Has to follow png_write_info, which sets the depth this call relies on.
      png_set_packing(c->png);  // one pixel a byte in, packed in the file
      png_write_image(c->png, c->rows.data());
      png_write_end(c->png, nullptr);
      c->ok = true;
    }
  } else {
    c->message = "out of memory";
  }
  png_destroy_write_struct(&c->png, &c->info);
  // fclose flushes what is still buffered, so a full disk may show only here. It runs first in the
  // condition to close the file in every case, and an earlier libpng message is kept.
  if (std::fclose(c->file) != 0 && c->ok) {
    c->ok = false;
    c->message = std::strerror(errno);
  }
  if (!c->ok && error != nullptr) *error = path + ": " + c->message;
  return c->ok;
}

bool LoadScreenshot(const std::string& path, Framebuffer* screen, std::string* error) {
  PngContext context;
  context.file = std::fopen(path.c_str(), "rb");
  if (context.file == nullptr) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    return false;
  }
  context.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
  if (context.png != nullptr) context.info = png_create_info_struct(context.png);
  Framebuffer* volatile out = screen;
  PngContext* volatile c = &context;
  if (c->png != nullptr && c->info != nullptr) {
    if (setjmp(png_jmpbuf(c->png)) == 0) {
      png_init_io(c->png, c->file);
      png_read_info(c->png, c->info);
      png_colorp palette = nullptr;
      int entries = 0;
      if (png_get_color_type(c->png, c->info) != PNG_COLOR_TYPE_PALETTE) {
        c->message = "not an indexed-colour PNG";
      } else if (png_get_PLTE(c->png, c->info, &palette, &entries) == 0 || entries < 1 ||
                 entries > 16) {
        c->message = "not a screenshot: the palette does not have 1 to 16 colours";
      } else if (png_get_interlace_type(c->png, c->info) != PNG_INTERLACE_NONE) {
        c->message = "interlaced PNG";
      } else {
        const png_uint_32 width = png_get_image_width(c->png, c->info);
        const png_uint_32 height = png_get_image_height(c->png, c->info);
        // Bounds the pixel buffer at 4096 * 4096 = 16777216 bytes before anything is allocated
        // from the file's own numbers.
        if (width > 4096 || height > 4096) {
          c->message = "larger than any screen";
        } else {
          png_set_packing(c->png);  // one pixel a byte out
          png_read_update_info(c->png, c->info);
          // The checks above leave *screen untouched; from here it is overwritten, so an error
          // while reading rows returns false with a partly filled screen.
          out->width = static_cast<int>(width);
          out->height = static_cast<int>(height);
          out->colors = entries;
          out->palette = {};
          for (int i = 0; i < entries; ++i) {
            out->palette[static_cast<std::size_t>(i)] = {palette[i].red, palette[i].green,
                                                         palette[i].blue};
          }
          out->pixels.assign(static_cast<std::size_t>(width) * height, 0);
          // Filled only after pixels has its final size, since a later reallocation would leave
          // these pointers dangling.
          c->rows.resize(height);
          for (png_uint_32 y = 0; y < height; ++y) {
            c->rows[y] = out->pixels.data() + static_cast<std::size_t>(y) * width;
          }
          png_read_image(c->png, c->rows.data());
          png_read_end(c->png, nullptr);
          out->active = false;
          c->ok = true;
        }
      }
    }
  } else {
    c->message = "out of memory";
  }
  png_destroy_read_struct(&c->png, &c->info, nullptr);
  std::fclose(c->file);
  if (!c->ok && error != nullptr) *error = path + ": " + c->message;
  return c->ok;
}
