#pragma once
// The quantiser's batching: a row of pixels answered in passes, so that table reads and
// comparisons run many at a time instead of one pixel after another. The box tables and the
// recent answers it reads and fills belong to the search; it keeps only its working rows.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/format/quantise/quantise_boxes.h"
#include "core/format/quantise/quantise_kernels.h"
#include "core/format/quantise/quantise_recent.h"

namespace celforge::detail {

class RowBatches {
public:
    explicit RowBatches(const QuantiseKernels& kernels) : nearestOfBatch_(kernels.nearest), firstLook_(kernels.firstLook) {}

    // The entry of each of `count` pixels of 24-bit blue, green, red, into `indices`: every
    // pixel's 4-box code; the answers of boxes with one entry; the colours answered recently; the
    // boxes not sifted yet, and the colours left sorted into batches by their number of
    // candidates; then the batches, whose answers join the recent ones.
    void findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices, BoxTables& boxes, RecentAnswers& recent,
                 const EntryLab& lab);

private:
    // Colours to compare with up to four candidates, or up to eight: their pixels, linear
    // channels, words of candidates and answers, padded to whole vectors.
    struct Pending {
        static constexpr std::size_t Lanes = 16;
        std::vector<std::uint32_t> pixel, words[2];
        std::vector<float> linear[3];
        std::vector<std::uint8_t> answer;
        std::size_t count = 0;

        void reserve(std::size_t n);
        // Fills the colours up to a whole number of vectors with the last one and returns their
        // number.
        std::size_t pad();
    };

    BatchKernel nearestOfBatch_;
    RowKernel firstLook_;
    // Each pixel's code, then the pixels left to answer.
    std::vector<std::uint32_t> codes_, waiting_;
    Pending upToFour_, upToEight_;
};

}  // namespace celforge::detail
