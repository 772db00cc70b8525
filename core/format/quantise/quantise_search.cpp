// The quantiser's nearest-entry search: the box tables (which ask the bound about their boxes),
// the recent answers and the batching of rows, put together for one colour map.
#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "core/format/quantise/quantise.h"
#include "core/format/quantise/quantise_batch.h"
#include "core/format/quantise/quantise_boxes.h"
#include "core/format/quantise/quantise_kernels.h"
#include "core/format/quantise/quantise_recent.h"
#include "core/system/errors.h"

namespace celforge {

using detail::BoxTables;
using detail::RecentAnswers;

namespace {

struct Entries {
    std::array<Oklab, 256> lab;
    detail::EntryLab axes;
    std::vector<std::uint8_t> usable;
};

// Entries of equal Oklab but the first are left out: ties go to the lower index anyway.
Entries entriesOf(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed) {
    Entries entries{};
    for (std::size_t i = 0; i < 256; ++i) {
        const Oklab lab = oklab({colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]});
        entries.lab[i] = lab;
        entries.axes.L[i] = lab.L, entries.axes.a[i] = lab.a, entries.axes.b[i] = lab.b;
        if (!allowed.test(i)) continue;
        const bool repeated = std::any_of(entries.usable.begin(), entries.usable.end(), [&](std::uint8_t e) {
            return entries.axes.L[e] == lab.L && entries.axes.a[e] == lab.a && entries.axes.b[e] == lab.b;
        });
        if (!repeated) entries.usable.push_back(static_cast<std::uint8_t>(i));
    }
    return entries;
}

// The answer for a colour of a box with several candidates, from its Oklab.
int compare(const BoxTables& boxes, const detail::EntryLab& lab, Rgb c, std::uint32_t code) {
    std::uint8_t word[4];
    const auto list = boxes.candidates(code, word);
    return detail::nearestOf(detail::oklabQuick(c), list.data(), list.size(), lab);
}

int whiteEntry(BoxTables& boxes, const detail::EntryLab& lab) {
    const std::uint32_t code = boxes.fineCode({255, 255, 255});
    return BoxTables::answers(code) ? static_cast<int>(code & 0xFF) : compare(boxes, lab, {255, 255, 255}, code);
}

}  // namespace

// Most pixels are answered by their 4-box alone; a colour whose 4-box keeps several entries is
// compared with them in Oklab, in batches, and its answer kept among the recent ones.
struct NearestEntry::Search {
    Search(Entries entries, const detail::QuantiseKernels& kernels)
        : lab(entries.axes), boxes(entries.lab, std::move(entries.usable)), recent(whiteEntry(boxes, lab)), batches(kernels) {}

    // One colour: its box's answer, a recent answer, or a comparison, kept among the recent ones.
    int find(Rgb c) {
        const std::uint32_t code = boxes.fineCode(c);
        if (BoxTables::answers(code)) return static_cast<int>(code & 0xFF);
        const std::uint32_t colour = RecentAnswers::keyOf(c);
        std::uint32_t& known = recent.slotOf(colour);
        if (RecentAnswers::holds(known, colour)) return static_cast<int>(known & 0xFF);
        const int entry = compare(boxes, lab, c, code);
        known = RecentAnswers::slotValue(colour, static_cast<std::uint32_t>(entry));
        return entry;
    }

    void findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices) {
        batches.findAll(bgr, count, indices, boxes, recent, lab);
    }

    // The entries' Oklab in float, axis by axis, for the comparisons.
    detail::EntryLab lab;
    BoxTables boxes;
    RecentAnswers recent;
    detail::RowBatches batches;
};

NearestEntry::NearestEntry(std::span<const std::uint8_t, 768> colours, const EntrySet& allowed, QuantiseKernel kernel) {
    if (allowed.none()) throw Error("No colour of the colour map may be used");
    const detail::QuantiseKernels* kernels = detail::quantiseKernels(kernel);
    if (!kernels) throw Error("This processor cannot run the quantiser's vector code");
    search_ = std::make_unique<Search>(entriesOf(colours, allowed), *kernels);
}

NearestEntry::~NearestEntry() = default;
NearestEntry::NearestEntry(NearestEntry&&) noexcept = default;
NearestEntry& NearestEntry::operator=(NearestEntry&&) noexcept = default;

int NearestEntry::find(Rgb colour) { return search_->find(colour); }

void NearestEntry::findAll(const std::uint8_t* bgr, std::size_t count, std::uint8_t* indices) {
    search_->findAll(bgr, count, indices);
}

}  // namespace celforge
