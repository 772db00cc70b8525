#pragma once
// The marker structure of a JPEG file, found by walking its segments without decoding anything:
// the frame, each scan and the size of its coded data, and whether the file reaches its
// end-of-image marker. The decoder checks these facts before it allocates the picture.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/system/fileio.h"

namespace celforge {

struct JpegFrameComponent {
    int id = 0;
    int horizontal = 1;  // sampling factors
    int vertical = 1;
};

struct JpegScan {
    std::vector<int> componentIds;
    int spectralStart = 0;  // 0: the scan codes DC coefficients
    int approximationHigh = 0;  // 0: a first pass, not a refinement
    std::size_t codedBytes = 0;  // entropy-coded bytes up to the next marker
};

struct JpegStructure {
    bool hasFrame = false;
    int width = 0;
    int height = 0;
    bool arithmetic = false;
    bool progressive = false;
    std::vector<JpegFrameComponent> components;
    std::vector<JpegScan> scans;
};

// The bytes of a JPEG in order, a piece at a time: from memory in one piece, or from a file in
// pieces of 64 KiB, so that a file is never held whole, whatever its length.
class JpegInput {
public:
    // The bytes in pieces of at most `pieceBytes` (all in one by default).
    explicit JpegInput(std::span<const std::uint8_t> bytes, std::size_t pieceBytes = SIZE_MAX)
        : memory_(bytes), memoryPiece_(pieceBytes) {}
    // Opens the file; raises the file errors.
    explicit JpegInput(const std::string& path);

    // The next piece, valid until the next call; empty at the end. Raises the file errors.
    std::span<const std::uint8_t> next();

private:
    std::span<const std::uint8_t> memory_;
    std::size_t memoryPiece_ = SIZE_MAX;
    bool fromFile_ = false;
    InputFile file_;
    std::vector<std::uint8_t> piece_;
};

// Walks the segments from the start-of-image marker to the end-of-image marker. A file whose
// bytes end before that marker (inside a segment, inside a scan's coded data, or between
// segments) raises "Premature end of JPEG file"; a scan whose coded data is longer than any
// coding of its blocks raises JpegScanTooLong, so that a file of endless data stops early.
JpegStructure walkJpegMarkers(JpegInput& input);
inline JpegStructure walkJpegMarkers(std::span<const std::uint8_t> bytes) {
    JpegInput input(bytes);
    return walkJpegMarkers(input);
}

// Huffman-coded data spends at least one bit on each 8 x 8 block of each component in every
// scan that codes DC coefficients, and every component needs such a scan. A frame announcing
// more blocks than its scans can hold raises "Premature end of JPEG file". Arithmetic coding
// can code a flat run in less than a bit per block: its data is held to 64 blocks a byte.
void checkJpegCodedData(const JpegStructure& structure);

// 8 x 8 blocks of one component of the frame (without the padding of interleaved scans).
std::uint64_t jpegComponentBlocks(const JpegStructure& structure, const JpegFrameComponent& component);

}  // namespace celforge
