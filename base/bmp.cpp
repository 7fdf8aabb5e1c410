// BMP images: reader into _EIMAGE2 and the project's writer.
#include "base/bmp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "base/efile.h"
#include "platform/le.h"
#include "base/mem.h"
#include "platform/files.h"
#include "platform/memory.h"

namespace {

// The 14-byte file header holds the signature, stored file size, reserved word and pixel offset;
// 40 bytes is the smallest information header the reader accepts.
constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;  // 54
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Messages go to stderr and name the file path, or "(memory)" for a buffer handed to img_ParseBmp.
void BmpError(const char* what, const char* why) { fprintf(stderr, "img_LoadBmp: %s: %s\n", what, why); }

}  // namespace

// Rounds the row's bits up to whole 32-bit words: 3 pixels at 24 bits are 72 bits, (72 + 31) / 32
// = 3 words, 12 bytes; 10 pixels at 1 bit give 4 bytes. The 64-bit product keeps a large width
// from overflowing.
uint64_t bmp_StoredRowSize(int32_t width, int32_t bits) {
    return ((uint64_t)width * (uint64_t)bits + 31) / 32 * 4;
}

bool bmp_HeaderRead(const void* data, size_t size, BmpHeader* out) {
    if (!data || size < kHeadersSize) return false;
    LeReader r(data, size);
    // Every read below ends by byte 50, inside the 54 bytes required above.
    r.seek(10);  // past the signature, the stored file size and the reserved word
    out->pixelOffset = r.u32();
    out->infoSize = r.u32();
    out->width = r.i32();
    out->height = r.i32();
    r.u16();  // planes
    out->bits = r.u16();
    out->compression = r.u32();
    r.seek(46);  // past the image size and the resolutions
    out->coloursUsed = r.u32();
    return r.ok();
}

// Rounds bits up to whole bytes: 10 pixels at 1 bit give (10 + 7) / 8 = 2 bytes.
uint64_t bmp_PackedRowSize(int32_t width, int32_t bits) { return ((uint64_t)width * (uint64_t)bits + 7) / 8; }

bool bmp_PixelsFit(const BmpHeader& h, size_t size) {
    // The pixelOffset test also keeps size - pixelOffset below from wrapping under zero.
    if (h.width <= 0 || h.height <= 0 || h.bits <= 0 || h.pixelOffset > size) return false;
    uint64_t stored = bmp_StoredRowSize(h.width, h.bits);
    uint64_t rowBytes = bmp_PackedRowSize(h.width, h.bits);
    // Every row but the last takes its padded size; the last one's padding
    // may be missing, its pixels may not. Divided, so nothing can overflow.
    uint64_t room = size - h.pixelOffset;
    if (rowBytes > room) return false;
    // Example: 3 pixels at 24 bits, 2 rows, offset 54, a 75-byte file: room 21, packed 9, stored
    // 12, (21 - 9) / 12 = 1, enough for the one row before the last.
    return (uint64_t)(h.height - 1) <= (room - rowBytes) / stored;
}

// The caller's buffer must hold height times the packed row size.
void bmp_PackedRowsRead(const void* data, const BmpHeader& h, uint8_t* out) {
    uint64_t stored = bmp_StoredRowSize(h.width, h.bits);
    size_t rowBytes = (size_t)bmp_PackedRowSize(h.width, h.bits);
    // Bits past the width in a row's last byte are not pixels.
    uint32_t used = (uint32_t)(((uint64_t)h.width * (uint64_t)h.bits) % 8);
    uint8_t lastMask = used ? (uint8_t)(0xFF << (8 - used)) : 0xFF;
    const uint8_t* src = static_cast<const uint8_t*>(data) + h.pixelOffset;
    for (int32_t fileRow = 0; fileRow < h.height; fileRow++) {
        // File row 0 is the bottom row, so it lands in the last output row.
        uint8_t* dst = out + (size_t)(h.height - 1 - fileRow) * rowBytes;
        memcpy(dst, src + (size_t)fileRow * stored, rowBytes);
        dst[rowBytes - 1] &= lastMask;
    }
}

// value & (value - 1) is zero only for a power of two, so the loop always ends; 256 gives 8. The
// flag is ORed in, so the caller clears flags first.
int32_t img_Log2Exact(int32_t value, int32_t* log2Out, uint32_t* flags, uint32_t flagBit) {
    if (value <= 0 || (value & (value - 1)) != 0) return 0;
    int32_t n = 0;
    while ((1 << n) != value) n++;
    if (log2Out) *log2Out = n;
    if (flags) *flags |= flagBit;
    return 1;
}

// Example: 4 by 2 at 8 bits gives rows of 4 bytes and 8 pixel bytes, so the block holds the
// header, two row pointers and the 8 bytes, in that order.
_EIMAGE2* img_Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (width < 1 || height < 1) return nullptr;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return nullptr;
    int32_t bytes = bitsPerPixel / 8;
    uint64_t rowSize = (uint64_t)width * (uint64_t)bytes;
    uint64_t pixelBytes = rowSize * (uint64_t)height;
    uint64_t total = sizeof(_EIMAGE2) + (uint64_t)height * sizeof(uint8_t*) + pixelBytes;
    // The allocator takes an int32_t size and the header keeps 32-bit sizes, so anything larger is
    // refused.
    if (rowSize > INT32_MAX || total > INT32_MAX) return nullptr;

    auto* block = static_cast<uint8_t*>(mem_GlobalAllocNamed("_EIMAGE2", (int32_t)total));
    if (!block) return nullptr;
    auto* img = reinterpret_cast<_EIMAGE2*>(block);
    img->totalSize = (uint32_t)total;
    // These are zeroed first because img_Log2Exact only adds a flag bit and writes no log2 for a
    // size that is not a power of two.
    img->flags = 0;
    img->width = width;
    img->height = height;
    img->bitsPerPixel = bitsPerPixel;
    img->bytesPerPixel = bytes;
    img->rowSize = (int32_t)rowSize;
    img->widthLog2 = 0;
    img->heightLog2 = 0;
    img_Log2Exact(width, &img->widthLog2, &img->flags, IMG_WIDTH_POW2);
    img_Log2Exact(height, &img->heightLog2, &img->flags, IMG_HEIGHT_POW2);
    img->rows = reinterpret_cast<uint8_t**>(block + sizeof(_EIMAGE2));
    img->pixels = block + sizeof(_EIMAGE2) + (size_t)height * sizeof(uint8_t*);
    img->pixelBytes = (uint32_t)pixelBytes;
    // Each row pointer addresses the same block, so img_Free releases the table and pixels with
    // it.
    for (int32_t i = 0; i < height; i++) img->rows[i] = img->pixels + (size_t)i * (size_t)rowSize;
    return img;
}

void img_Free(_EIMAGE2* image) {
    if (image) mem_GlobalFreeNamed(image);
}

namespace {

_EIMAGE2* ParseBmp(const void* data, size_t size, const char* name) {
    BmpHeader h;
    // The headers are read before the signature is checked, which guarantees bytes[0] and bytes[1]
    // exist.
    if (!bmp_HeaderRead(data, size, &h)) {
        BmpError(name, "shorter than the BMP headers");
        return nullptr;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (bytes[0] != 'B' || bytes[1] != 'M') {
        BmpError(name, "not a BMP file");
        return nullptr;
    }
    int32_t width = h.width, height = h.height, bits = h.bits;
    // Larger information headers pass: pixels are found through pixelOffset, so extra header bytes
    // and any colour table are skipped and the palette is dropped.
    if (h.infoSize < kInfoHeaderSize) {
        BmpError(name, "unknown information header");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        BmpError(name, "unsupported size (only bottom-up images are read)");
        return nullptr;
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        BmpError(name, "unsupported bit count");
        return nullptr;
    }
    // Bit-field files are accepted only at 16 or 32 bits, and their pixels are copied unchanged.
    if (h.compression != kBiRgb && !(h.compression == kBiBitfields && (bits == 16 || bits == 32))) {
        BmpError(name, "unknown compression");
        return nullptr;
    }
    // An offset that points into the headers is refused.
    if (h.pixelOffset < kHeadersSize || h.pixelOffset > size) {
        BmpError(name, "bad pixel-data offset");
        return nullptr;
    }
    if (!bmp_PixelsFit(h, size)) {
        BmpError(name, "pixel data ends early");
        return nullptr;
    }
    uint64_t stored = bmp_StoredRowSize(width, bits);
    // Only each row's pixel bytes are copied; its padding up to the stored size is left behind.
    uint64_t rowBytes = (uint64_t)width * (uint64_t)(bits / 8);

    _EIMAGE2* img = img_Create(width, height, bits);
    if (!img) {
        BmpError(name, "no memory for the image");
        return nullptr;
    }
    const uint8_t* src = static_cast<const uint8_t*>(data) + h.pixelOffset;
    // The file holds the bottom row first.
    for (int32_t fileRow = 0; fileRow < height; fileRow++)
        memcpy(img->rows[height - 1 - fileRow], src + (size_t)fileRow * stored, (size_t)rowBytes);
    return img;
}

}  // namespace

_EIMAGE2* img_ParseBmp(const void* data, size_t size) { return data ? ParseBmp(data, size, "(memory)") : nullptr; }

_EIMAGE2* img_LoadBmp(const char* path) {
    if (!path) return nullptr;
    _EFILE* f = efile_Open(path, EFILE_READ | EFILE_SHARED);
    if (!f) return nullptr;
    _EIMAGE2* img = nullptr;
    // A negative size yields null with no message.
    int32_t size = efile_Size(f);
    if (size >= 0) {
        // A damaged or huge file must not end the program when its buffer
        // cannot be had.
        const size_t bytes = size > 0 ? (size_t)size : 1;
        auto* buf = static_cast<uint8_t*>(plat_ZeroAlloc(bytes));
        if (!buf)
            BmpError(path, "no memory for the file");
        else if (efile_Read(f, buf, size) == size)
            img = ParseBmp(buf, (size_t)size, path);
        else
            BmpError(path, "read failed");
        // Freed with the same byte count it was allocated with, on every path.
        plat_ZeroFree(buf, bytes);
    }
    efile_Close(f);
    return img;
}

namespace {

int64_t Encode(uint8_t* out, size_t outSize, int32_t width, int32_t height, int32_t bits, const uint8_t* pixels,
               const uint8_t* palette) {
    // Images of 8 bits or fewer need a palette; 24-bit images ignore it.
    if (width < 1 || height < 1 || !pixels || (bits <= 8 && !palette)) return -1;
    uint64_t stored = bmp_StoredRowSize(width, bits);
    uint32_t colours = bits <= 8 ? 1u << bits : 0;
    // Each table entry takes 4 bytes, so 8 bits give 256 entries and pixels from 54 + 1024 = 1078.
    // Example: 3 by 2 at 24 bits has no table and 12-byte stored rows, so the total is 54 + 24 =
    // 78.
    uint64_t offset = kHeadersSize + (uint64_t)colours * 4;
    uint64_t total = offset + stored * (uint64_t)height;
    // The header's file-size field is 32 bits, and WriteFile casts the size to int32_t.
    if (total > INT32_MAX) return -1;
    if (!out) return (int64_t)total;
    if (outSize < total) return -1;

    LeSpanWriter w(out, outSize);
    w.u8('B');
    w.u8('M');
    w.u32((uint32_t)total);
    w.u32(0);
    w.u32((uint32_t)offset);
    w.u32(kInfoHeaderSize);
    w.i32(width);
    w.i32(height);  // positive: bottom row first
    w.u16(1);
    w.u16((uint16_t)bits);
    w.u32(kBiRgb);
    w.u32((uint32_t)(stored * (uint64_t)height));
    w.i32(2835);  // 72 dpi
    w.i32(2835);
    w.u32(colours);
    w.u32(0);
    // The palette arrives as red, green, blue; each entry is written blue, green, red, then a zero
    // byte.
    for (uint32_t i = 0; i < colours; i++) {
        w.u8(palette[i * 3 + 2]);
        w.u8(palette[i * 3 + 1]);
        w.u8(palette[i * 3 + 0]);
        w.u8(0);
    }
    size_t rowBytes = (size_t)bmp_PackedRowSize(width, bits);
    for (int32_t fileRow = 0; fileRow < height; fileRow++) {
        const uint8_t* row = pixels + (size_t)(height - 1 - fileRow) * rowBytes;
        // Rows go straight into out after the headers; outSize was checked against total, so they
        // stay in range.
        uint8_t* dst = out + w.pos;
        if (bits == 24) {
            // Stored blue, green, red.
            for (int32_t x = 0; x < width; x++) {
                dst[x * 3 + 0] = row[x * 3 + 2];
                dst[x * 3 + 1] = row[x * 3 + 1];
                dst[x * 3 + 2] = row[x * 3 + 0];
            }
        } else {
            memcpy(dst, row, rowBytes);
        }
        // Padding is zeroed: 3 bytes a row in the 3-pixel, 24-bit example.
        memset(dst + rowBytes, 0, (size_t)stored - rowBytes);
        w.pos += (size_t)stored;
    }
    return w.ok() ? (int64_t)total : -1;
}

int32_t WriteFile(const char* path, int32_t width, int32_t height, int32_t bits, const uint8_t* pixels,
                  const uint8_t* palette) {
    if (!path) return -1;
    // The first call only measures, so the buffer is sized exactly before the second call encodes.
    int64_t n = Encode(nullptr, 0, width, height, bits, pixels, palette);
    if (n < 0) return -1;
    std::vector<uint8_t> buf((size_t)n);
    if (Encode(buf.data(), buf.size(), width, height, bits, pixels, palette) != n) return -1;
    int h = plat_FileOpen(path, PLAT_OPEN_CREATE);
    if (h < 0) return -1;
    int32_t written = plat_FileWrite(h, buf.data(), (uint32_t)buf.size());
    int closed = plat_FileClose(h);
    // A short write or a failed close both count as failure.
    return (written == (int32_t)buf.size() && closed == 0) ? 0 : -1;
}

}  // namespace

int64_t bmp_Encode24(uint8_t* out, size_t outSize, int32_t width, int32_t height, const uint8_t* rgb) {
    return Encode(out, outSize, width, height, 24, rgb, nullptr);
}

int64_t bmp_Encode8(uint8_t* out, size_t outSize, int32_t width, int32_t height, const uint8_t* pixels,
                    const uint8_t* palette) {
    return Encode(out, outSize, width, height, 8, pixels, palette);
}

// The packed rows are copied as given, so bits past the width are written unchanged.
int64_t bmp_Encode1(uint8_t* out, size_t outSize, int32_t width, int32_t height, const uint8_t* rows,
                    const uint8_t* palette) {
    return Encode(out, outSize, width, height, 1, rows, palette);
}

// Both writers go through WriteFile's measure-then-encode path.
int32_t bmp_Write24(const char* path, int32_t width, int32_t height, const uint8_t* rgb) {
    return WriteFile(path, width, height, 24, rgb, nullptr);
}

int32_t bmp_Write8(const char* path, int32_t width, int32_t height, const uint8_t* pixels, const uint8_t* palette) {
    return WriteFile(path, width, height, 8, pixels, palette);
}
