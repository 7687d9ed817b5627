#include "backends/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <queue>
#include <vector>

#include "platform/PlatformError.h"

namespace wf {

namespace {

// Input bytes per deflate block: large enough that a block's code tables cost little,
// small enough that the codes follow what the picture shows from band to band.
constexpr size_t kBlockBytes = 256 * 1024;
// Bytes per IDAT chunk.
constexpr size_t kChunkBytes = 1024 * 1024;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;
constexpr int kEndOfBlock = 256;
constexpr int kMinRun = 3;
constexpr int kMaxRun = 258;

// Deflate's length codes: the first length of each code and its extra bits.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                             15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// The order in which the code-length code's lengths are sent.
constexpr std::array<int, 19> kCodeLengthOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                  11, 4,  12, 3, 13, 2, 14, 1, 15};

// Least significant bit first, as deflate packs its bits, into a buffer the caller made
// large enough (BlockBound).
class BitWriter {
  public:
    explicit BitWriter(uint8_t* out) : out_(out) {}
    void Put(uint32_t bits, int count) {
        buffer_ |= static_cast<uint64_t>(bits) << filled_;
        filled_ += count;
        if (filled_ >= 32) {
            const auto word = static_cast<uint32_t>(buffer_);
            out_[0] = static_cast<uint8_t>(word);
            out_[1] = static_cast<uint8_t>(word >> 8);
            out_[2] = static_cast<uint8_t>(word >> 16);
            out_[3] = static_cast<uint8_t>(word >> 24);
            out_ += 4;
            buffer_ >>= 32;
            filled_ -= 32;
        }
    }
    // Pads to a whole byte and writes what is left; returns the end of what is written.
    uint8_t* Flush() {
        while (filled_ > 0) {
            *out_++ = static_cast<uint8_t>(buffer_ & 0xFF);
            buffer_ >>= 8;
            filled_ = std::max(0, filled_ - 8);
        }
        buffer_ = 0;
        filled_ = 0;
        return out_;
    }

  private:
    uint8_t* out_;
    uint64_t buffer_ = 0;
    int filled_ = 0;
};

// The most bytes a block of `input` bytes takes: its code tables, and no symbol longer
// than 15 bits for a byte (a run takes at most 21 bits for three bytes or more).
size_t BlockBound(size_t input) {
    return input * 2 + 1024;
}

// A canonical Huffman code: each symbol's length and its bits, reversed for BitWriter.
struct Code {
    std::vector<uint8_t> lengths;
    std::vector<uint16_t> bits;
};

uint32_t Reverse(uint32_t code, int length) {
    uint32_t out = 0;
    for (int i = 0; i < length; ++i) {
        out = (out << 1) | ((code >> i) & 1u);
    }
    return out;
}

// Huffman code lengths for `counts`, none longer than `limit`. Every code has at least two
// symbols (a symbol that is never sent may get one), so that decoders that want a complete
// code get one. Past the limit, counts are halved until the code fits.
Code MakeCode(std::vector<uint32_t> counts, int limit) {
    const size_t n = counts.size();
    Code code;
    code.lengths.assign(n, 0);
    code.bits.assign(n, 0);
    size_t used = 0;
    for (uint32_t c : counts) {
        used += c > 0 ? 1 : 0;
    }
    for (size_t i = 0; used < 2 && i < n; ++i) {
        if (counts[i] == 0) {
            counts[i] = 1;
            ++used;
        }
    }
    for (;;) {
        // Nodes 0..n-1 are the symbols; the heap merges the two lightest.
        std::vector<int> parent(2 * n, -1);
        using Item = std::pair<uint64_t, int>;
        std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
        for (size_t i = 0; i < n; ++i) {
            if (counts[i] > 0) {
                heap.push({counts[i], static_cast<int>(i)});
            }
        }
        int next = static_cast<int>(n);
        while (heap.size() > 1) {
            const Item a = heap.top();
            heap.pop();
            const Item b = heap.top();
            heap.pop();
            parent[static_cast<size_t>(a.second)] = next;
            parent[static_cast<size_t>(b.second)] = next;
            heap.push({a.first + b.first, next});
            ++next;
        }
        int longest = 0;
        for (size_t i = 0; i < n; ++i) {
            if (counts[i] == 0) {
                code.lengths[i] = 0;
                continue;
            }
            int depth = 0;
            for (int p = parent[i]; p >= 0; p = parent[static_cast<size_t>(p)]) {
                ++depth;
            }
            code.lengths[i] = static_cast<uint8_t>(depth);
            longest = std::max(longest, depth);
        }
        if (longest <= limit) {
            break;
        }
        for (uint32_t& c : counts) {
            if (c > 0) {
                c = (c >> 1) | 1u;
            }
        }
    }
    // Canonical codes in order of length, then of symbol.
    std::array<uint32_t, kMaxCodeBits + 2> perLength{};
    for (uint8_t l : code.lengths) {
        ++perLength[l];
    }
    perLength[0] = 0;
    std::array<uint32_t, kMaxCodeBits + 2> first{};
    uint32_t next = 0;
    for (int l = 1; l <= kMaxCodeBits + 1; ++l) {
        next = (next + perLength[static_cast<size_t>(l - 1)]) << 1;
        first[static_cast<size_t>(l)] = next;
    }
    for (size_t i = 0; i < n; ++i) {
        const int l = code.lengths[i];
        if (l > 0) {
            code.bits[i] = static_cast<uint16_t>(Reverse(first[static_cast<size_t>(l)]++, l));
        }
    }
    return code;
}

// The length code (257 + index) of a run and its extra bits, for every run length.
struct LengthSymbol {
    uint16_t index = 0;
    uint8_t extraBits = 0;
    uint16_t extra = 0;
};
const std::array<LengthSymbol, kMaxRun + 1>& LengthSymbols() {
    static const std::array<LengthSymbol, kMaxRun + 1> table = [] {
        std::array<LengthSymbol, kMaxRun + 1> t{};
        for (int length = kMinRun; length <= kMaxRun; ++length) {
            int index = 28;
            while (kLengthBase[static_cast<size_t>(index)] > length) {
                --index;
            }
            // 258 has a code of its own, which 227 + 31 would otherwise take.
            t[static_cast<size_t>(length)] = {
                static_cast<uint16_t>(index),
                static_cast<uint8_t>(kLengthExtra[static_cast<size_t>(index)]),
                static_cast<uint16_t>(length - kLengthBase[static_cast<size_t>(index)])};
        }
        return t;
    }();
    return table;
}

// The length of the run of bytes from `at` that repeat the byte before it, up to `most`.
inline size_t RunAt(const uint8_t* data, size_t at, size_t most) {
    const uint8_t previous = data[at - 1];
    size_t run = 0;
    while (run < most && data[at + run] == previous) {
        ++run;
    }
    return run;
}

// The literal/length symbols' counts of `data[begin, end)`: a byte that repeats the byte
// before it three times or more is a run (distance 1), the rest are literals.
std::vector<uint32_t> CountSymbols(const uint8_t* data, size_t begin, size_t end) {
    const auto& lengths = LengthSymbols();
    std::vector<uint32_t> litCounts(286, 0);
    for (size_t i = begin; i < end;) {
        if (i > 0 && data[i] == data[i - 1]) {
            const size_t run = RunAt(data, i, std::min<size_t>(kMaxRun, end - i));
            if (run >= kMinRun) {
                ++litCounts[257u + lengths[run].index];
                i += run;
                continue;
            }
        }
        ++litCounts[data[i]];
        ++i;
    }
    litCounts[kEndOfBlock] = 1;
    return litCounts;
}

// The two codes' lengths, run-length coded with the code-length alphabet (symbols 16 to
// 18 repeat), and how often each code-length symbol stands.
struct LengthTokens {
    struct Token {
        uint8_t symbol;
        uint8_t extra;
    };
    std::vector<Token> tokens;
    std::vector<uint32_t> counts = std::vector<uint32_t>(19, 0);

    void Add(uint8_t symbol, uint8_t extra) {
        tokens.push_back({symbol, extra});
        ++counts[symbol];
    }
};

LengthTokens TokenizeLengths(const std::vector<uint8_t>& all) {
    LengthTokens out;
    for (size_t i = 0; i < all.size();) {
        size_t same = 1;
        while (i + same < all.size() && all[i + same] == all[i]) {
            ++same;
        }
        if (all[i] == 0 && same >= 3) {
            const size_t take = std::min<size_t>(same, 138);
            const uint8_t symbol = take >= 11 ? 18 : 17;
            out.Add(symbol, static_cast<uint8_t>(take - (symbol == 18 ? 11 : 3)));
            i += take;
        } else if (all[i] != 0 && same >= 4) {
            out.Add(all[i], 0);
            const size_t take = std::min<size_t>(same - 1, 6);
            out.Add(16, static_cast<uint8_t>(take - 3));
            i += 1 + take;
        } else {
            out.Add(all[i], 0);
            ++i;
        }
    }
    return out;
}

// The block's header: its kind and the two codes, themselves coded by the code-length code.
void WriteCodes(BitWriter& bits, const Code& lit, const Code& dist, bool last) {
    size_t hlit = 286;
    while (hlit > 257 && lit.lengths[hlit - 1] == 0) {
        --hlit;
    }
    std::vector<uint8_t> all(lit.lengths.begin(),
                             lit.lengths.begin() + static_cast<std::ptrdiff_t>(hlit));
    all.insert(all.end(), dist.lengths.begin(), dist.lengths.end());
    const LengthTokens lengthTokens = TokenizeLengths(all);
    const Code cl = MakeCode(lengthTokens.counts, kMaxCodeLengthBits);
    size_t hclen = 19;
    while (hclen > 4 && cl.lengths[static_cast<size_t>(kCodeLengthOrder[hclen - 1])] == 0) {
        --hclen;
    }

    bits.Put(last ? 1u : 0u, 1);
    bits.Put(2, 2);  // dynamic Huffman codes
    bits.Put(static_cast<uint32_t>(hlit - 257), 5);
    bits.Put(static_cast<uint32_t>(dist.lengths.size() - 1), 5);
    bits.Put(static_cast<uint32_t>(hclen - 4), 4);
    for (size_t i = 0; i < hclen; ++i) {
        bits.Put(cl.lengths[static_cast<size_t>(kCodeLengthOrder[i])], 3);
    }
    for (const LengthTokens::Token& t : lengthTokens.tokens) {
        bits.Put(cl.bits[t.symbol], cl.lengths[t.symbol]);
        if (t.symbol == 16) {
            bits.Put(t.extra, 2);
        } else if (t.symbol == 17) {
            bits.Put(t.extra, 3);
        } else if (t.symbol == 18) {
            bits.Put(t.extra, 7);
        }
    }
}

// The block's symbols. Each run length's bits are put in one piece: its length code,
// extra bits and distance code.
void WriteSymbols(BitWriter& bits, const Code& lit, const Code& dist, const uint8_t* data,
                  size_t begin, size_t end) {
    const auto& lengths = LengthSymbols();
    struct Piece {
        uint32_t bits = 0;
        int count = 0;
    };
    std::array<Piece, 256> literals{};
    for (size_t b = 0; b < 256; ++b) {
        literals[b] = {lit.bits[b], lit.lengths[b]};
    }
    std::array<Piece, kMaxRun + 1> runs{};
    for (size_t run = kMinRun; run <= kMaxRun; ++run) {
        const LengthSymbol& s = lengths[run];
        const size_t symbol = 257u + s.index;
        if (lit.lengths[symbol] == 0) {
            continue;
        }
        Piece& p = runs[run];
        p.bits = lit.bits[symbol] | (static_cast<uint32_t>(s.extra) << lit.lengths[symbol]) |
                 (static_cast<uint32_t>(dist.bits[0]) << (lit.lengths[symbol] + s.extraBits));
        p.count = lit.lengths[symbol] + s.extraBits + dist.lengths[0];
    }
    for (size_t i = begin; i < end;) {
        if (i > 0 && data[i] == data[i - 1]) {
            const size_t run = RunAt(data, i, std::min<size_t>(kMaxRun, end - i));
            if (run >= kMinRun) {
                bits.Put(runs[run].bits, runs[run].count);
                i += run;
                continue;
            }
        }
        bits.Put(literals[data[i]].bits, literals[data[i]].count);
        ++i;
    }
    bits.Put(lit.bits[kEndOfBlock], lit.lengths[kEndOfBlock]);
}

// One block of `data[begin, end)` as a deflate block with its own codes. The bytes are
// gone through twice, to count the symbols and to write them.
void WriteBlock(BitWriter& bits, const uint8_t* data, size_t begin, size_t end, bool last) {
    const Code lit = MakeCode(CountSymbols(data, begin, end), kMaxCodeBits);
    // Runs have the one distance 1; a second code makes the distance code complete.
    const Code dist{{1, 1}, {0, 1}};
    WriteCodes(bits, lit, dist, last);
    WriteSymbols(bits, lit, dist, data, begin, end);
}

void PutBigEndian(std::string& out, uint32_t v) {
    const char bytes[4] = {static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    out.append(bytes, 4);
}

void PutChunk(std::string& out, const char* type, const char* data, size_t size) {
    PutBigEndian(out, static_cast<uint32_t>(size));
    const size_t start = out.size();
    out.append(type, 4);
    if (size > 0) {
        out.append(data, size);
    }
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(out.data() + start),
                           static_cast<uInt>(size + 4));
    PutBigEndian(out, static_cast<uint32_t>(crc));
}

// Filters one row (`above` null for the first): "sub" (each byte less the byte a pixel to
// its left) or "up" (less the byte above), whichever leaves the smaller sum of residuals
// taken as signed bytes, the usual cheap guess at which compresses better.
void FilterRow(const uint8_t* row, const uint8_t* above, size_t rowBytes, size_t pixelBytes,
               uint8_t* out) {
    const size_t first = std::min(pixelBytes, rowBytes);
    uint32_t subCost = 0;
    for (size_t i = 0; i < first; ++i) {
        subCost += static_cast<uint32_t>(std::abs(static_cast<int>(static_cast<int8_t>(row[i]))));
    }
    for (size_t i = first; i < rowBytes; ++i) {
        const auto sub = static_cast<int8_t>(static_cast<uint8_t>(row[i] - row[i - pixelBytes]));
        subCost += static_cast<uint32_t>(std::abs(static_cast<int>(sub)));
    }
    uint32_t upCost = 0;
    if (above != nullptr) {
        for (size_t i = 0; i < rowBytes; ++i) {
            const auto up = static_cast<int8_t>(static_cast<uint8_t>(row[i] - above[i]));
            upCost += static_cast<uint32_t>(std::abs(static_cast<int>(up)));
        }
    }
    if (above != nullptr && upCost <= subCost) {
        out[0] = 2;
        for (size_t i = 0; i < rowBytes; ++i) {
            out[1 + i] = static_cast<uint8_t>(row[i] - above[i]);
        }
        return;
    }
    out[0] = 1;
    std::memcpy(out + 1, row, first);
    for (size_t i = first; i < rowBytes; ++i) {
        out[1 + i] = static_cast<uint8_t>(row[i] - row[i - pixelBytes]);
    }
}

// How the picture's pixels are written: grey, RGB (also an RGBA picture that is opaque
// throughout, its alpha dropped) or RGBA.
struct PixelLayout {
    uint8_t colorType = 0;  // grey
    size_t pixelBytes = 1;
    bool dropAlpha = false;
};

PixelLayout LayoutOf(const Picture& picture, size_t pictureBytes) {
    PixelLayout layout;
    layout.dropAlpha = picture.format == PixelFormat::RGBA32;
    for (size_t i = 3; layout.dropAlpha && i < pictureBytes; i += 4) {
        layout.dropAlpha = picture.bytes[i] == 255;
    }
    if (layout.dropAlpha || picture.format == PixelFormat::RGB24) {
        layout.colorType = 2;
        layout.pixelBytes = 3;
    } else if (picture.format == PixelFormat::RGBA32) {
        layout.colorType = 6;
        layout.pixelBytes = 4;
    }
    return layout;
}

// The filtered rows, top first, each after its filter byte.
std::vector<uint8_t> FilterRows(const Picture& picture, const PixelLayout& layout) {
    const size_t rowBytes = picture.RowBytes();
    const size_t width = static_cast<size_t>(picture.width);
    const size_t height = static_cast<size_t>(picture.height);
    const size_t outRowBytes = width * layout.pixelBytes;
    std::vector<uint8_t> filtered((outRowBytes + 1) * height);
    std::vector<uint8_t> rgb[2];
    const uint8_t* above = nullptr;
    for (size_t y = 0; y < height; ++y) {
        // Pictures are held bottom row first; PNG starts at the top.
        const uint8_t* row = picture.bytes.data() + rowBytes * (height - 1 - y);
        if (layout.dropAlpha) {
            std::vector<uint8_t>& packed = rgb[y % 2];
            packed.resize(outRowBytes);
            for (size_t x = 0; x < width; ++x) {
                packed[3 * x] = row[4 * x];
                packed[3 * x + 1] = row[4 * x + 1];
                packed[3 * x + 2] = row[4 * x + 2];
            }
            row = packed.data();
        }
        FilterRow(row, above, outRowBytes, layout.pixelBytes,
                  filtered.data() + (outRowBytes + 1) * y);
        above = row;
    }
    return filtered;
}

// The zlib stream of the filtered rows: its header (deflate, a 32 KiB window), the blocks,
// the Adler-32.
std::string ZlibStream(const std::vector<uint8_t>& filtered) {
    const size_t blocks = (filtered.size() + kBlockBytes - 1) / kBlockBytes;
    // Left uninitialised: every byte of it that is read has been written.
    const std::unique_ptr<uint8_t[]> stream(new uint8_t[2 + BlockBound(kBlockBytes) * blocks + 4]);
    stream[0] = 0x78;
    stream[1] = 0x01;
    BitWriter bits(stream.get() + 2);
    for (size_t begin = 0; begin < filtered.size(); begin += kBlockBytes) {
        const size_t end = std::min(filtered.size(), begin + kBlockBytes);
        WriteBlock(bits, filtered.data(), begin, end, end == filtered.size());
    }
    uint8_t* streamEnd = bits.Flush();
    uLong adler = adler32(0, nullptr, 0);
    for (size_t at = 0; at < filtered.size(); at += kChunkBytes) {
        adler = adler32(adler, filtered.data() + at,
                        static_cast<uInt>(std::min(kChunkBytes, filtered.size() - at)));
    }
    for (int shift = 24; shift >= 0; shift -= 8) {
        *streamEnd++ = static_cast<uint8_t>(adler >> shift);
    }
    return std::string(reinterpret_cast<const char*>(stream.get()),
                       static_cast<size_t>(streamEnd - stream.get()));
}

}  // namespace

std::string PngWriter::Encode(const Picture& picture) {
    if (picture.Empty()) {
        throw PlatformError("The captured frame is empty");
    }
    if (picture.bytes.size() < picture.RowBytes() * static_cast<size_t>(picture.height)) {
        throw PlatformError("The captured frame holds fewer bytes than its size needs");
    }
    const PixelLayout layout =
        LayoutOf(picture, picture.RowBytes() * static_cast<size_t>(picture.height));
    const std::string stream = ZlibStream(FilterRows(picture, layout));

    std::string png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(stream.size() + 64 + stream.size() / kChunkBytes * 12);
    char header[13];
    const auto w = static_cast<uint32_t>(picture.width);
    const auto h = static_cast<uint32_t>(picture.height);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<char>(w >> (24 - 8 * i));
        header[4 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    header[8] = 8;  // bits per sample
    header[9] = static_cast<char>(layout.colorType);
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    PutChunk(png, "IHDR", header, sizeof header);
    for (size_t at = 0; at < stream.size(); at += kChunkBytes) {
        PutChunk(png, "IDAT", stream.data() + at, std::min(kChunkBytes, stream.size() - at));
    }
    PutChunk(png, "IEND", nullptr, 0);
    return png;
}

}  // namespace wf
