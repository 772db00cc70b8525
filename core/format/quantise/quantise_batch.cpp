// The quantiser's batching of a row: table reads and comparisons many at a time.
#include "core/format/quantise/quantise_batch.h"

#include <cstring>

namespace celforge::detail {

void RowBatches::Pending::reserve(std::size_t n) {
    // Each row gets Lanes spare elements so that pad() can fill up to a whole 16-lane vector
    // without growing. The count resets to zero.
    for (auto* v : {&pixel, &words[0], &words[1]}) v->resize(n + Lanes);
    for (auto& v : linear) v.resize(n + Lanes);
    answer.resize(n + Lanes);
    count = 0;
}

std::size_t RowBatches::Pending::pad() {
    // Rounds up to a multiple of Lanes, so a count of 20 becomes 32. The extra lanes repeat the
    // last colour, and their answers are never read.
    const std::size_t padded = (count + Lanes - 1) / Lanes * Lanes;
    const std::size_t last = count ? count - 1 : 0;
    for (std::size_t i = count; i < padded; ++i) {
        words[0][i] = words[0][last], words[1][i] = words[1][last];
        for (auto& v : linear) v[i] = v[last];
    }
    return padded;
}

// Read one pixel after another, each table read would wait for the one before; read apart, many
// are under way at once. The tables' addresses are held in locals: the byte stores could
// otherwise alias them and force a reload each time.
void RowBatches::findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices, BoxTables& boxes,
                         RecentAnswers& recent, const EntryLab& lab) {
    const auto colourAt = [bgr](std::size_t i) { return Rgb{bgr[3 * i + 2], bgr[3 * i + 1], bgr[3 * i]}; };
    codes_.resize(count);
    waiting_.resize(count + 8);
    std::uint32_t* const code = codes_.data();
    std::uint32_t* const wait = waiting_.data();
    const std::uint32_t* const table = boxes.fineTable();
    // Returns how many pixels it left in wait. A code of 0 sends the pixel to fineCode below,
    // whose code can settle it alone.
    const std::size_t unknown = firstLook_({bgr, count, table, recent.slots(), code, indices, wait});
    // Both batches are sized for every waiting pixel, because either one may end up taking all of
    // them.
    upToFour_.reserve(unknown);
    upToEight_.reserve(unknown);
    // Boxes of two or three candidates straight into their batch; the others after.
    const float* const lin = linearTable().data();
    Pending& few = upToFour_;
    std::size_t more = 0;
    for (std::size_t k = 0; k < unknown; ++k) {
        const std::uint32_t i = wait[k];
        const Rgb c = colourAt(i);
        std::uint32_t found = code[i];
        if (found == 0) {
            found = boxes.fineCode(c);
            if (BoxTables::answers(found)) {
                indices[i] = static_cast<std::uint8_t>(found);
                continue;
            }
        }
        // This runs without branches: every pixel is written at few.count, but only short codes
        // advance it, so the other pixels are overwritten. Those pixels are packed to the front of
        // wait, which is safe because more never passes k.
        const bool isShort = (found & BoxTables::Kind) == BoxTables::Short;
        const std::size_t at = few.count;
        few.pixel[at] = i;
        // The low 24 bits go in and byte 2 is repeated into byte 3, filling four slots. For
        // example, 0x070503 becomes 0x07070503.
        few.words[0][at] = (found & 0xFFFFFF) | (found & 0xFF0000) << 8;
        few.linear[0][at] = lin[c.r], few.linear[1][at] = lin[c.g], few.linear[2][at] = lin[c.b];
        few.count += isShort;
        wait[more] = i;
        more += !isShort;
    }
    for (std::size_t k = 0; k < more; ++k) {
        const std::uint32_t i = wait[k];
        const Rgb c = colourAt(i);
        const auto list = boxes.listOf(boxes.fineCode(c) & ~BoxTables::Kind);
        // A list of more than eight candidates is answered at once, one colour at a time.
        if (list.size() > 8) {
            indices[i] = static_cast<std::uint8_t>(detail::nearestOf(detail::oklabQuick(c), list.data(), list.size(), lab));
            continue;
        }
        Pending& batch = list.size() > 4 ? upToEight_ : upToFour_;
        const std::size_t at = batch.count++;
        batch.pixel[at] = i;
        // The first four candidate bytes fill word 0. Lists of five to eight put the next four in
        // word 1.
        std::memcpy(&batch.words[0][at], list.data(), 4);
        if (list.size() > 4) std::memcpy(&batch.words[1][at], list.data() + 4, 4);
        batch.linear[0][at] = lin[c.r], batch.linear[1][at] = lin[c.g], batch.linear[2][at] = lin[c.b];
    }
    for (Pending* batch : {&upToFour_, &upToEight_}) {
        const int wordCount = batch == &upToEight_ ? 2 : 1;
        // The kernel is given the padded count. Only the first count answers are copied out.
        nearestOfBatch_({batch->linear[0].data(), batch->linear[1].data(), batch->linear[2].data(),
                         {batch->words[0].data(), batch->words[1].data()}, wordCount, batch->pad(), batch->answer.data()},
                        lab);
        const std::uint32_t* const pixel = batch->pixel.data();
        const std::uint8_t* const answer = batch->answer.data();
        std::uint32_t* const keep = recent.slots();
        for (std::size_t k = 0; k < batch->count; ++k) {
            indices[pixel[k]] = answer[k];
            const std::uint32_t colour = RecentAnswers::keyOf(colourAt(pixel[k]));
            // The recent slot holds the colour key shifted up 8 bits, with the answer in the low
            // byte.
            keep[detail::recentSlot(colour)] = colour << 8 | answer[k];
        }
    }
}

}  // namespace celforge::detail
