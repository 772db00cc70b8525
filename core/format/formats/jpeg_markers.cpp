#include "core/format/formats/jpeg_markers.h"

#include <algorithm>
#include <utility>

#include "core/format/formats/jpeg.h"
#include "core/system/errors.h"

namespace celforge {

namespace {

constexpr std::uint8_t Soi = 0xD8, Eoi = 0xD9, Sos = 0xDA, Tem = 0x01;

[[noreturn]] void truncated() { throw Error(msg::JpegPrematureEnd); }

bool isRestart(std::uint8_t code) { return code >= 0xD0 && code <= 0xD7; }
bool standsAlone(std::uint8_t code) { return code == Soi || code == Tem || isRestart(code); }
bool isFrame(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

// The bytes of an input one at a time, across its pieces.
class Cursor {
public:
    explicit Cursor(JpegInput& input) : input_(input) {}

    int get() {
        if (at_ == piece_.size()) {
            piece_ = input_.next();
            at_ = 0;
            if (piece_.empty()) return -1;
        }
        return piece_[at_++];
    }

    int need() {
        const int b = get();
        if (b < 0) truncated();
        return b;
    }

private:
    JpegInput& input_;
    std::span<const std::uint8_t> piece_;
    std::size_t at_ = 0;
};

// Huffman-coded data of a block of one component takes at most 16 bits of code and 11 of value
// for its DC and each of its 63 AC coefficients (under 250 bytes), doubled where every byte is
// 0xFF and stuffed; a scan of more than this a block, restart markers included, is no coding of
// it. Arithmetic coding spends at most 16 bits on each of its 2,000-odd decisions of a block.
constexpr std::uint64_t HuffmanBytesPerBlock = 1024;
constexpr std::uint64_t ArithmeticBytesPerBlock = 8192;
constexpr std::uint64_t CodedBytesSlack = 64 * 1024;

class Walker {
public:
    explicit Walker(JpegInput& input) : in_(input) {}

    JpegStructure walk() {
        if (in_.get() != 0xFF || in_.get() != Soi) truncated();
        for (;;) {
            const std::uint8_t code = nextMarker();
            if (code == Eoi) return structure_;
            if (standsAlone(code)) continue;
            segment(code);
        }
    }

private:
    // Skips what lies before the next marker (the decoder tolerates stray bytes there) and the
    // fill bytes 0xFF that may precede its code.
    // "FF 00" names no marker: the decoder passes over it as stray bytes, and so does the walk.
    std::uint8_t nextMarker() {
        if (pendingCode_ != 0) return std::exchange(pendingCode_, 0);
        for (;;) {
            int b = in_.need();
            while (b != 0xFF) b = in_.need();
            while (b == 0xFF) b = in_.need();
            if (b != 0) return static_cast<std::uint8_t>(b);
        }
    }

    int u8(std::size_t at) const { return at < body_.size() ? body_[at] : 0; }
    int u16(std::size_t at) const { return u8(at) << 8 | u8(at + 1); }

    void segment(std::uint8_t code) {
        const int high = in_.need();
        const std::size_t length = static_cast<std::size_t>(high << 8 | in_.need());
        if (length < 2) truncated();
        body_.resize(length - 2);
        for (std::uint8_t& b : body_) b = static_cast<std::uint8_t>(in_.need());
        if (isFrame(code)) frame(code);
        if (code == Sos) scan();
    }

    // The decoder keeps the first frame and gives up at a second one, after it allocated for the
    // first: a second frame would let facts other than the decoder's be checked.
    void frame(std::uint8_t code) {
        JpegStructure& s = structure_;
        if (s.hasFrame) throw Error(msg::JpegTwoFrames);
        s.hasFrame = true;
        s.arithmetic = code >= 0xC9;
        s.progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
        s.height = u16(1);
        s.width = u16(3);
        const int count = u8(5);
        s.components.clear();
        for (int i = 0; i < count; ++i) {
            const std::size_t c = 6 + static_cast<std::size_t>(i) * 3;
            s.components.push_back({u8(c), std::max(1, u8(c + 1) >> 4), std::max(1, u8(c + 1) & 15)});
        }
    }

    void scan() {
        JpegScan scan;
        const int count = u8(0);
        for (int i = 0; i < count; ++i) scan.componentIds.push_back(u8(1 + static_cast<std::size_t>(i) * 2));
        const std::size_t after = 1 + static_cast<std::size_t>(count) * 2;
        scan.spectralStart = u8(after);
        scan.approximationHigh = u8(after + 2) >> 4;
        scan.codedBytes = codedData(longestCoding(scan));
        structure_.scans.push_back(std::move(scan));
    }

    // The most coded bytes the scan's blocks can take, edge blocks of interleaved scans included.
    std::uint64_t longestCoding(const JpegScan& scan) const {
        std::uint64_t blocks = 0;
        for (const JpegFrameComponent& c : structure_.components)
            if (std::find(scan.componentIds.begin(), scan.componentIds.end(), c.id) != scan.componentIds.end())
                blocks += jpegComponentBlocks(structure_, c) + static_cast<std::uint64_t>(structure_.width + structure_.height) / 8 * 16 + 256;
        return blocks * (structure_.arithmetic ? ArithmeticBytesPerBlock : HuffmanBytesPerBlock) + CodedBytesSlack;
    }

    // Coded data runs to the first marker that is neither a stuffed zero nor a restart. Its code
    // is taken here and left for nextMarker.
    std::size_t codedData(std::uint64_t longest) {
        std::uint64_t count = 0;
        for (;;) {
            if (count > longest) throw Error(msg::JpegScanTooLong);
            int b = in_.need();
            if (b != 0xFF) {
                ++count;
                continue;
            }
            int next = in_.need();
            for (; next == 0xFF; next = in_.need()) ++count;
            if (next != 0 && !isRestart(next)) {
                pendingCode_ = static_cast<std::uint8_t>(next);
                return static_cast<std::size_t>(count);
            }
            count += 2;
        }
    }

    Cursor in_;
    std::vector<std::uint8_t> body_;  // of the segment being read; fields past it read as 0
    std::uint8_t pendingCode_ = 0;    // a marker's code met at the end of coded data
    JpegStructure structure_;
};

int largestFactor(const JpegStructure& s, int JpegFrameComponent::*factor) {
    int largest = 1;
    for (const JpegFrameComponent& c : s.components) largest = std::max(largest, c.*factor);
    return largest;
}

std::uint64_t ceilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

const JpegFrameComponent* componentById(const JpegStructure& s, int id) {
    for (const JpegFrameComponent& c : s.components)
        if (c.id == id) return &c;
    return nullptr;
}

}  // namespace

JpegInput::JpegInput(const std::string& path) : fromFile_(true), file_(path) {}

std::span<const std::uint8_t> JpegInput::next() {
    if (!fromFile_) {
        const std::span<const std::uint8_t> piece = memory_.first(std::min(memory_.size(), memoryPiece_));
        memory_ = memory_.subspan(piece.size());
        return piece;
    }
    constexpr std::uint64_t PieceBytes = 64 * 1024;
    const std::uint64_t left = file_.size() - std::min(file_.size(), file_.position());
    piece_.resize(static_cast<std::size_t>(std::min(left, PieceBytes)));
    if (!piece_.empty()) file_.read(piece_.data(), piece_.size());
    return piece_;
}

JpegStructure walkJpegMarkers(JpegInput& input) { return Walker(input).walk(); }

std::uint64_t jpegComponentBlocks(const JpegStructure& s, const JpegFrameComponent& c) {
    const auto hMax = static_cast<std::uint64_t>(largestFactor(s, &JpegFrameComponent::horizontal));
    const auto vMax = static_cast<std::uint64_t>(largestFactor(s, &JpegFrameComponent::vertical));
    const std::uint64_t columns = ceilDiv(static_cast<std::uint64_t>(s.width) * static_cast<std::uint64_t>(c.horizontal), hMax);
    const std::uint64_t rows = ceilDiv(static_cast<std::uint64_t>(s.height) * static_cast<std::uint64_t>(c.vertical), vMax);
    return ceilDiv(columns, 8) * ceilDiv(rows, 8);
}

void checkJpegCodedData(const JpegStructure& s) {
    if (!s.hasFrame) return;
    // Arithmetic coding can code a flat run in far less than a bit per block, but not in less
    // than a byte per 64 blocks (4,096 pixels of one component) in any file a camera or an
    // editor writes; that bound keeps a few bytes from announcing a gigabyte picture.
    const std::uint64_t blocksPerByte = s.arithmetic ? 64 : 8;
    std::vector<bool> hasDc(s.components.size(), false);
    for (const JpegScan& scan : s.scans) {
        if (scan.spectralStart != 0) continue;
        std::uint64_t blocks = 0;
        for (int id : scan.componentIds) {
            const JpegFrameComponent* c = componentById(s, id);
            if (!c) continue;
            blocks += jpegComponentBlocks(s, *c);
            if (scan.approximationHigh == 0) hasDc[static_cast<std::size_t>(c - s.components.data())] = true;
        }
        if (blocks > static_cast<std::uint64_t>(scan.codedBytes) * blocksPerByte) truncated();
    }
    if (std::find(hasDc.begin(), hasDc.end(), false) != hasDc.end()) truncated();
}

}  // namespace celforge
