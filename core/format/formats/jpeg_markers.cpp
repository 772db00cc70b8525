#include "core/format/formats/jpeg_markers.h"

#include <algorithm>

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

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    JpegStructure walk() {
        if (bytes_.size() < 2 || bytes_[0] != 0xFF || bytes_[1] != Soi) truncated();
        pos_ = 2;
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
        for (;;) {
            while (pos_ < bytes_.size() && bytes_[pos_] != 0xFF) ++pos_;
            while (pos_ < bytes_.size() && bytes_[pos_] == 0xFF) ++pos_;
            if (pos_ >= bytes_.size()) truncated();
            const std::uint8_t code = bytes_[pos_++];
            if (code != 0) return code;
        }
    }

    int u8(std::size_t at) const { return at < end_ ? bytes_[at] : 0; }
    int u16(std::size_t at) const { return u8(at) << 8 | u8(at + 1); }

    void segment(std::uint8_t code) {
        if (pos_ + 2 > bytes_.size()) truncated();
        const std::size_t length = static_cast<std::size_t>(bytes_[pos_] << 8 | bytes_[pos_ + 1]);
        if (length < 2 || pos_ + length > bytes_.size()) truncated();
        end_ = pos_ + length;
        const std::size_t body = pos_ + 2;
        pos_ = end_;
        if (isFrame(code)) frame(code, body);
        if (code == Sos) scan(body);
    }

    // The decoder keeps the first frame and gives up at a second one, after it allocated for the
    // first: a second frame would let facts other than the decoder's be checked.
    void frame(std::uint8_t code, std::size_t at) {
        JpegStructure& s = structure_;
        if (s.hasFrame) throw Error(msg::JpegTwoFrames);
        s.hasFrame = true;
        s.arithmetic = code >= 0xC9;
        s.progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
        s.height = u16(at + 1);
        s.width = u16(at + 3);
        const int count = u8(at + 5);
        s.components.clear();
        for (int i = 0; i < count; ++i) {
            const std::size_t c = at + 6 + static_cast<std::size_t>(i) * 3;
            s.components.push_back({u8(c), std::max(1, u8(c + 1) >> 4), std::max(1, u8(c + 1) & 15)});
        }
    }

    void scan(std::size_t at) {
        JpegScan scan;
        const int count = u8(at);
        for (int i = 0; i < count; ++i) scan.componentIds.push_back(u8(at + 1 + static_cast<std::size_t>(i) * 2));
        const std::size_t after = at + 1 + static_cast<std::size_t>(count) * 2;
        scan.spectralStart = u8(after);
        scan.approximationHigh = u8(after + 2) >> 4;
        scan.codedBytes = codedData();
        structure_.scans.push_back(std::move(scan));
    }

    // Coded data runs to the first marker that is neither a stuffed zero nor a restart.
    std::size_t codedData() {
        const std::size_t start = pos_;
        for (; pos_ + 1 < bytes_.size(); ++pos_) {
            if (bytes_[pos_] != 0xFF) continue;
            const std::uint8_t next = bytes_[pos_ + 1];
            if (next != 0 && next != 0xFF && !isRestart(next)) return pos_ - start;
        }
        truncated();
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;  // end of the segment being read; fields past it read as 0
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

JpegStructure walkJpegMarkers(std::span<const std::uint8_t> bytes) { return Walker(bytes).walk(); }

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
