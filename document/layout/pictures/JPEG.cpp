#include "document/layout/pictures/JPEG.h"

// libjpeg's header needs the standard types declared first.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>
#include <new>
#include <string>

#include <jpeglib.h>
// After jpeglib.h, whose configuration decides which messages exist.
#include <jerror.h>

#include "document/layout/pictures/RasterBase.h"

namespace {

// A progressive file with more scans than this is taken as damaged: each
// scan costs a pass over the whole picture.
constexpr int kMaxScans = 500;

struct TJpegError {
  jpeg_error_mgr Pub;
  jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void FailWith(j_common_ptr c, const char* message) {
  auto* e = reinterpret_cast<TJpegError*>(c->err);
  std::snprintf(e->Message, sizeof e->Message, "%s", message);
  std::longjmp(e->Jump, 1);
}

void ErrorExit(j_common_ptr c) {
  auto* e = reinterpret_cast<TJpegError*>(c->err);
  (*c->err->format_message)(c, e->Message);
  std::longjmp(e->Jump, 1);
}

// Warnings that say the data is damaged: the decoder would go on and fill
// the rest of the picture with grey, so they fail the reading.
bool IsDamageWarning(int code) {
  switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
#if JPEG_LIB_VERSION >= 70 || defined(C_ARITH_CODING_SUPPORTED) || defined(D_ARITH_CODING_SUPPORTED)
    case JWRN_ARITH_BAD_CODE:
#endif
    case JWRN_MUST_RESYNC:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_NOT_SEQUENTIAL: return true;
    default: return false;
  }
}

// Other warnings (an unknown JFIF revision, stray bytes between segments)
// are counted.
void EmitMessage(j_common_ptr c, int level) {
  if (level >= 0) return;
  if (IsDamageWarning(c->err->msg_code)) ErrorExit(c);
  ++c->err->num_warnings;
}

// Whether the data can hold the picture its frame header declares.  With
// Huffman coding every 8 x 8 block of every component costs at least one
// bit (its DC difference, in sequential and progressive files alike), so a
// frame size patched upwards shows.  Arithmetic coding has no such bound.
bool DataCanHoldFrame(const jpeg_decompress_struct& cinfo, size_t size) {
  if (cinfo.arith_code) return true;
  for (int i = 0; i < cinfo.num_components; ++i) {
    const jpeg_component_info& c = cinfo.comp_info[i];
    const uint64_t blocks = uint64_t(c.width_in_blocks) * uint64_t(c.height_in_blocks);
    if (blocks > uint64_t(size) * 8) return false;
  }
  return true;
}

void Progress(j_common_ptr c) {
  if (!c->is_decompressor) return;
  auto* d = reinterpret_cast<j_decompress_ptr>(c);
  if (d->input_scan_number > kMaxScans) FailWith(c, "The JPEG picture has too many scans");
}

void InitError(TJpegError& e) {
  jpeg_std_error(&e.Pub);
  e.Pub.error_exit = ErrorExit;
  e.Pub.emit_message = EmitMessage;
  e.Message[0] = 0;
}

// Decodes into out; false with a message on failure.  Only plain data lives
// in this frame, as longjmp leaves it.
bool Decode(const uint8_t* data, size_t size, TBitmap& out, TJpegError& err, std::vector<uint8_t>& row) {
  jpeg_decompress_struct cinfo;
  jpeg_progress_mgr progress;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  progress.progress_monitor = Progress;
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&cinfo, TRUE);
  if (cinfo.image_width == 0 || cinfo.image_height == 0 ||
      int64_t(cinfo.image_width) * int64_t(cinfo.image_height) > MaxPicturePixels)
    FailWith(reinterpret_cast<j_common_ptr>(&cinfo), "The JPEG picture is too large");
  if (!DataCanHoldFrame(cinfo, size))
    FailWith(reinterpret_cast<j_common_ptr>(&cinfo), "The JPEG picture is larger than its data");
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&cinfo);
  const int32_t w = int32_t(cinfo.output_width), h = int32_t(cinfo.output_height);
  // Out of memory fails like damaged data, through the same exit that
  // releases the decoder (no C++ exception may cross libjpeg's frames).
  bool allocated = true;
  try {
    out.SetSize(w, h);
    if (cmyk) row.resize(size_t(w) * 4);
  } catch (const std::bad_alloc&) {
    allocated = false;
  } catch (const EOutOfResources&) {
    allocated = false;
  }
  if (!allocated) FailWith(reinterpret_cast<j_common_ptr>(&cinfo), "Not enough memory for the JPEG picture");
  out.PixelFormat = TPixelFormat::pf24bit;
  // Adobe's files store CMYK inverted.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const int32_t y = int32_t(cinfo.output_scanline);
    uint32_t* line = out.ScanLine(y);
    JSAMPROW target = cmyk ? row.data() : reinterpret_cast<JSAMPROW>(line);
    jpeg_read_scanlines(&cinfo, &target, 1);
    if (cmyk) {
      for (int32_t x = 0; x < w; ++x) {
        int c = row[4 * x], m = row[4 * x + 1], yy = row[4 * x + 2], k = row[4 * x + 3];
        if (!inverted) {
          c = 255 - c;
          m = 255 - m;
          yy = 255 - yy;
          k = 255 - k;
        }
        line[x] = 0xFF000000u | uint32_t(c * k / 255) << 16 | uint32_t(m * k / 255) << 8 | uint32_t(yy * k / 255);
      }
    } else {
      for (int32_t x = 0; x < w; ++x) line[x] |= 0xFF000000u;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

struct TJpegOutput {
  unsigned char* Buffer = nullptr;
  unsigned long Size = 0;
};

bool Encode(const TBitmap& bmp, int quality, TJpegError& err, TJpegOutput& output) {
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof cinfo);
  cinfo.err = &err.Pub;
  if (setjmp(err.Jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &output.Buffer, &output.Size);
  cinfo.image_width = JDIMENSION(bmp.Width());
  cinfo.image_height = JDIMENSION(bmp.Height());
  cinfo.input_components = 4;
  cinfo.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW line = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(bmp.ScanLine(int32_t(cinfo.next_scanline))));
    jpeg_write_scanlines(&cinfo, &line, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

void TJPEGImage::LoadFromStream(TStream& stream) {
  const int64_t left = stream.Size() - stream.Position();
  std::vector<uint8_t> data;
  try {
    data.resize(size_t(std::max<int64_t>(0, left)));
  } catch (const std::bad_alloc&) {
    throw EInvalidGraphic("Not enough memory for the JPEG picture");
  }
  data.resize(stream.Read(data.data(), data.size()));
  if (data.empty()) throw EInvalidGraphic("The JPEG picture is empty");
  TBitmap bmp;
  TJpegError err;
  InitError(err);
  std::vector<uint8_t> row;
  if (!Decode(data.data(), data.size(), bmp, err, row))
    throw EInvalidGraphic(std::string("The JPEG picture cannot be read: ") + err.Message);
  FData = std::move(data);
  FBitmap = std::move(bmp);
}

void TJPEGImage::SaveToStream(TStream& stream) const {
  if (FData.empty()) throw EInvalidGraphic("An empty picture cannot be saved as JPEG");
  stream.WriteBuffer(FData.data(), FData.size());
}

void TJPEGImage::Assign(const TBitmap& bitmap) {
  if (bitmap.Empty()) {
    FData.clear();
    FBitmap = TBitmap();
    return;
  }
  TJpegError err;
  InitError(err);
  TJpegOutput output;
  const bool ok = Encode(bitmap, std::clamp(CompressionQuality, 1, 100), err, output);
  std::vector<uint8_t> data;
  if (ok) data.assign(output.Buffer, output.Buffer + output.Size);
  std::free(output.Buffer);
  if (!ok) throw EInvalidGraphic(std::string("The picture cannot be saved as JPEG: ") + err.Message);
  FData = std::move(data);
  // The picture shows what its file holds.
  TJpegError derr;
  InitError(derr);
  std::vector<uint8_t> row;
  TBitmap decoded;
  if (!Decode(FData.data(), FData.size(), decoded, derr, row))
    throw EInvalidGraphic(std::string("The JPEG picture cannot be read: ") + derr.Message);
  FBitmap = std::move(decoded);
}

void TJPEGImage::Draw(TCanvas& canvas, const TRect& rect) const {
  if (!FBitmap.Empty()) canvas.StretchDraw(rect, FBitmap);
}
