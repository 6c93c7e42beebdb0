// Builds PNG files for tests, independently of the program's own writer:
// any colour type, bit depth and interlacing, rows filtered with every
// filter type in turn.
#pragma once
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace pngtest {

// Most significant byte first, whatever the machine's own order: 258 gives 00 00 01 02.
inline std::string BE32(uint32_t v) {
  return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}
inline std::string BE16(uint16_t v) { return std::string{char(v >> 8), char(v)}; }

// The length counts the data alone, while the CRC covers type and data. An empty chunk such as
// IEND therefore still takes 12 bytes: length, type and CRC.
inline std::string Chunk(const std::string& type, const std::string& data) {
  std::string body = type + data;
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()));
  return BE32(uint32_t(data.size())) + body + BE32(uint32_t(crc));
}

inline std::string Signature() { return std::string("\x89PNG\r\n\x1a\n", 8); }

// Gives 13 data bytes, two sizes of four and five single bytes. Nothing is checked here, so a test
// can also write a header with values a reader must refuse.
inline std::string Ihdr(uint32_t w, uint32_t h, int depth, int colorType, int interlace = 0, int compression = 0,
                        int filter = 0) {
  return Chunk("IHDR", BE32(w) + BE32(h) + std::string{char(depth), char(colorType), char(compression), char(filter),
                                                       char(interlace)});
}

inline std::string Deflate(const std::string& raw) {
  // compressBound is the worst case for this input; compress then puts the real length into size,
  // and the string is cut to it.
  uLongf size = compressBound(uLong(raw.size()));
  std::string out(size, '\0');
  compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
  out.resize(size);
  return out;
}

// Decodes through a fixed buffer, since the unpacked size isn't known beforehand. The loop ends at
// the end of the stream or at the first error, and what was decoded up to there is returned, so
// damaged or cut data gives a shorter string and no error.
inline std::string Inflate(const std::string& data) {
  z_stream z{};
  inflateInit(&z);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = uInt(data.size());
  std::string out;
  char buf[4096];
  int r;
  do {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    r = inflate(&z, Z_NO_FLUSH);
    out.append(buf, sizeof buf - z.avail_out);
  } while (r == Z_OK);
  inflateEnd(&z);
  return out;
}

// Samples per pixel. Grey (0) and palette (3) both fall to the default of one.
inline int Channels(int colorType) {
  switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
  }
}

// An image as samples: Samples[y][x * channels + c], each below 2^depth.
struct TImage {
  uint32_t Width = 0, Height = 0;
  int Depth = 8, ColorType = 2;
  std::vector<std::vector<uint16_t>> Samples;
};

// Packs the pixels xs of row y into bytes.
inline std::string PackRow(const TImage& im, uint32_t y, const std::vector<uint32_t>& xs) {
  // The columns come as a list so that an interlaced pass, which takes only some of them, packs
  // like a full row.
  const int ch = Channels(im.ColorType);
  std::string out;
  uint32_t acc = 0;
  int bits = 0;
  for (uint32_t x : xs)
    for (int c = 0; c < ch; ++c) {
      const uint16_t s = im.Samples[y][x * ch + c];
      if (im.Depth == 16) {
        out += BE16(s);
      } else if (im.Depth == 8) {
        out += char(s);
      } else {
        // Depths 1, 2 and 4 fill a byte from its high end: at depth 4 the samples 3 and 10 give
        // 0x3A. These depths divide 8, so bits meets 8 exactly. A sample above its depth's range
        // would spill into its neighbours.
        acc = acc << im.Depth | s;
        bits += im.Depth;
        if (bits == 8) {
          out += char(acc);
          acc = 0;
          bits = 0;
        }
      }
    }
  // A last partial byte is padded with zero bits on the right: 1, 0, 1 at depth 1 becomes 0xA0.
  if (bits) out += char(acc << (8 - bits));
  return out;
}

// The order of the tests settles ties, left before above before upper left, and a decoder must
// settle them alike. With a=10, b=20, c=15, p is 15 and the distances are 5, 5 and 0, so c is
// chosen.
inline uint8_t PaethPredictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return uint8_t(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Neighbours are taken from the unfiltered bytes, which a decoder has rebuilt by then; those
// outside the image count as 0. Differences wrap modulo 256: under type 1 with bpp 1, the bytes
// 10, 7 become 10, 253.
inline std::string FilterRow(const std::string& raw, const std::string& prior, int type, size_t bpp) {
  std::string out(1, char(type));
  for (size_t i = 0; i < raw.size(); ++i) {
    const int x = uint8_t(raw[i]);
    const int a = i >= bpp ? uint8_t(raw[i - bpp]) : 0;
    const int b = prior.empty() ? 0 : uint8_t(prior[i]);
    const int c = i >= bpp && !prior.empty() ? uint8_t(prior[i - bpp]) : 0;
    int pred = 0;
    switch (type) {
      case 1: pred = a; break;
      case 2: pred = b; break;
      case 3: pred = (a + b) / 2; break;
      case 4: pred = PaethPredictor(a, b, c); break;
      default: break;
    }
    out += char(uint8_t(x - pred));
  }
  return out;
}

// The filtered, uncompressed image data (Adam7 when interlaced).  Rows use
// the filter types 0 to 4 in turn unless forcedFilter is given.
inline std::string RawData(const TImage& im, bool interlaced, int forcedFilter = -1) {
  // Below one byte per pixel the filters still look back a whole byte: 1-bit grey gives 0, raised
  // to 1, and 16-bit RGB gives 6.
  const size_t bpp = std::max(1, Channels(im.ColorType) * im.Depth / 8);
  std::string out;
  // Counts on across the passes, so an interlaced 8x8 image with its 15 rows uses each filter type
  // three times.
  int turn = 0;
  auto pass = [&](uint32_t x0, uint32_t y0, uint32_t dx, uint32_t dy) {
    std::vector<uint32_t> xs;
    for (uint32_t x = x0; x < im.Width; x += dx) xs.push_back(x);
    // A pass without columns must add nothing, not even filter bytes.
    if (xs.empty()) return;
    std::string prior;
    for (uint32_t y = y0; y < im.Height; y += dy) {
      const std::string raw = PackRow(im, y, xs);
      out += FilterRow(raw, prior, forcedFilter >= 0 ? forcedFilter : turn++ % 5, bpp);
      prior = raw;
    }
  };
  if (!interlaced) {
    pass(0, 0, 1, 1);
  } else {
    // Start row and column, then row and column steps, of the seven passes. In an 8x8 image the
    // third takes row 4, columns 0 and 4.
    const uint32_t sr[7] = {0, 0, 4, 0, 2, 0, 1}, sc[7] = {0, 4, 0, 2, 0, 1, 0};
    const uint32_t dr[7] = {8, 8, 8, 4, 4, 2, 2}, dc[7] = {8, 8, 4, 4, 2, 2, 1};
    for (int p = 0; p < 7; ++p) pass(sc[p], sr[p], dc[p], dr[p]);
  }
  return out;
}

// A whole file: signature, IHDR, the extra chunks, one IDAT, IEND.
inline std::string Build(const TImage& im, bool interlaced, const std::string& extraChunks = "") {
  // The extra chunks must come already framed by Chunk. A palette image needs its PLTE passed this
  // way, as none is added here.
  return Signature() + Ihdr(im.Width, im.Height, im.Depth, im.ColorType, interlaced ? 1 : 0) + extraChunks +
         Chunk("IDAT", Deflate(RawData(im, interlaced))) + Chunk("IEND", "");
}

// Samples from a fixed pseudo-random sequence.
inline TImage Noise(uint32_t w, uint32_t h, int depth, int colorType, uint32_t seed = 1) {
  TImage im{w, h, depth, colorType, {}};
  const int ch = Channels(colorType);
  const uint32_t limit = depth == 16 ? 65536 : 1u << depth;
  for (uint32_t y = 0; y < h; ++y) {
    std::vector<uint16_t> row;
    for (uint32_t i = 0; i < w * ch; ++i) {
      // The same arguments give the same image. The low bits of such a generator repeat quickly,
      // hence the shift.
      seed = seed * 1103515245u + 12345u;
      row.push_back(uint16_t((seed >> 8) % limit));
    }
    im.Samples.push_back(row);
  }
  return im;
}

// A file's chunks, in order: type and data.
inline std::vector<std::pair<std::string, std::string>> Chunks(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  // Skips the signature without checking it. Each step passes length, type, data and CRC: IHDR
  // with 13 bytes leads from 8 to 33.
  size_t p = 8;
  while (p + 12 <= file.size()) {
    const uint32_t len = uint32_t(uint8_t(file[p])) << 24 | uint32_t(uint8_t(file[p + 1])) << 16 |
                         uint32_t(uint8_t(file[p + 2])) << 8 | uint8_t(file[p + 3]);
    out.emplace_back(file.substr(p + 4, 4), file.substr(p + 8, len));
    p += 12 + len;
  }
  return out;
}

}  // namespace pngtest
