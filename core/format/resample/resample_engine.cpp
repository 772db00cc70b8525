// Running the resampler: the plain loop that states its arithmetic, the blocked vector path
// over several threads, and the reusable work buffers they need.
#include "core/format/resample/resample_engine.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <new>
#include <thread>

#include "core/system/errors.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace celforge {

namespace {

constexpr int MaxThreads = 8;

// A grow-only buffer. Large ones sit on 2 MiB boundaries and ask for huge pages, since faulting
// in fresh 4 KiB pages costs more than the resampling that fills them.
class WorkBuffer {
public:
    WorkBuffer() = default;
    WorkBuffer(const WorkBuffer&) = delete;
    WorkBuffer& operator=(const WorkBuffer&) = delete;
    ~WorkBuffer() { release(); }

    std::uint8_t* get(std::size_t n) {
        if (n > capacity_) {
            release();
            const std::size_t align = n >= HugePage ? HugePage : 64;
            const std::size_t size = (n + align - 1) / align * align;
            data_ = static_cast<std::uint8_t*>(::operator new(size, std::align_val_t{align}));
            capacity_ = size;
            align_ = align;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
            if (align == HugePage) madvise(data_, size, MADV_HUGEPAGE);
#endif
        }
        return data_;
    }
    std::size_t capacity() const { return capacity_; }
    void release() {
        if (data_) ::operator delete(data_, std::align_val_t{align_});
        data_ = nullptr;
        capacity_ = 0;
    }

private:
    static constexpr std::size_t HugePage = std::size_t{2} << 20;
    std::uint8_t* data_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t align_ = 64;
};

// Kept per calling thread between calls, so that a mip chain or a batch reuses warm memory.
// Work buffers above this size are given back after each call.
constexpr std::size_t KeptWorkBytes = std::size_t{64} << 20;
struct Scratch {
    WorkBuffer work;
    WorkBuffer tiles[MaxThreads];
};
thread_local Scratch scratch;

// Source rows go through the horizontal pass in bands of this many, each followed by the
// destination rows it completes, so that the work buffer holds a band and the rows around it
// rather than every source row (48 MiB for the levels of a 4096 x 4096 texture, faulted in fresh
// and out of the processor's cache by the time the vertical pass read it).
constexpr int BandRows = 512;

struct Level {
    Picture* picture = nullptr;
    ContributorTable columns, rows;
    std::size_t stride = 0, offset = 0;
    // The work rows form a ring of `ring` rows: source row y lies in row y % ring. `ringRows` is
    // `rows` with its pixels so numbered; produced[b] counts the destination rows complete after
    // band b.
    int ring = 0;
    ContributorTable ringRows;
    std::vector<int> produced;
    int bytes() const { return picture->width() * 3; }
    std::uint8_t* workRow(std::uint8_t* work, int y) const {
        return work + offset + static_cast<std::size_t>(y % ring) * stride;
    }
};

// Which destination rows each band completes, and the ring that holds every source row still
// needed while a band is written: from the lowest row a pending destination row reads to the
// band's end.
void planBands(Level& level, int sourceHeight) {
    const int dh = level.rows.size();
    std::vector<int> lowest(static_cast<std::size_t>(dh) + 1, sourceHeight), highest(static_cast<std::size_t>(dh), -1);
    for (int i = dh - 1; i >= 0; --i) {
        int low = sourceHeight;
        for (const Contribution& c : level.rows.list(i)) low = std::min(low, c.pixel), highest[static_cast<std::size_t>(i)] = std::max(highest[static_cast<std::size_t>(i)], c.pixel);
        lowest[static_cast<std::size_t>(i)] = std::min(low, lowest[static_cast<std::size_t>(i) + 1]);
    }
    level.ring = 0;
    level.produced.clear();
    int next = 0;
    for (int start = 0; start < sourceHeight; start += BandRows) {
        const int end = std::min(start + BandRows, sourceHeight);
        level.ring = std::max(level.ring, end - std::min(start, lowest[static_cast<std::size_t>(next)]));
        while (next < dh && highest[static_cast<std::size_t>(next)] < end) ++next;
        level.produced.push_back(next);
    }
    level.ring = std::min(level.ring, sourceHeight);
    level.ringRows = level.rows;
    for (Contribution& c : level.ringRows.items) c.pixel %= level.ring;
}

std::size_t roundup(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// A tile holds a block's rows on their side, in squares of up to 64 columns.
std::size_t tilesize(std::size_t rowBytes) { return roundup(rowBytes, 64) * detail::BlockRows; }
std::size_t floattilesize(std::size_t rowBytes) { return tilesize(rowBytes) * sizeof(float); }

void plainlevel(const Picture& source, Level& level, std::uint8_t* work) {
    const int sh = source.height();
    for (int y = 0; y < sh; ++y) {
        std::uint8_t* out = work + static_cast<std::size_t>(y) * level.stride;
        for (int i = 0; i < level.columns.size(); ++i)
            for (int c = 0; c < 3; ++c)
                out[i * 3 + c] = detail::storechannel(detail::weightedsum(level.columns.list(i), source.row(y) + c, 3));
    }
    for (int i = 0; i < level.rows.size(); ++i) {
        std::uint8_t* out = level.picture->row(i);
        for (int b = 0; b < level.bytes(); ++b)
            out[b] = detail::storechannel(detail::weightedsum(level.rows.list(i), work + b, level.stride));
    }
}

// Horizontal pass of one block of up to sixteen source rows, for every level at once.
void horizontalblock(const detail::RowKernels& k, const Picture& source, int y0, std::vector<Level>& levels,
                     std::uint8_t* work, std::uint8_t* tile, std::uint8_t* spare) {
    const int sh = source.height();
    const std::uint8_t* in[detail::BlockRows];
    for (int r = 0; r < detail::BlockRows; ++r) in[r] = source.row(std::min(y0 + r, sh - 1));
    auto* floats = reinterpret_cast<float*>(tile);
    k.transposein(in, source.width() * 3, floats);
    std::uint8_t* tileout = tile + floattilesize(source.rowBytes());
    for (Level& level : levels) {
        k.horizontal(floats, level.columns, tileout);
        std::uint8_t* out[detail::BlockRows];
        for (int r = 0; r < detail::BlockRows; ++r) out[r] = y0 + r < sh ? level.workRow(work, y0 + r) : spare;
        k.transposeout(tileout, level.bytes(), out);
    }
}

void verticalrows(const detail::RowKernels& k, Level& level, const std::uint8_t* work, int from, int to) {
    for (int i = from; i < to; ++i)
        k.vertical(work + level.offset, level.stride, level.ringRows.list(i), level.picture->row(i), level.bytes());
}

void fastlevels(const detail::RowKernels& k, int threads, const Picture& source, std::vector<Level>& levels,
                std::uint8_t* work) {
    int widest = 0;
    for (const Level& level : levels) widest = std::max(widest, level.bytes());
    const std::size_t tilebytes =
        floattilesize(source.rowBytes()) + tilesize(static_cast<std::size_t>(widest)) + static_cast<std::size_t>(widest);
    const int sh = source.height();
    std::uint8_t* tiles[MaxThreads];
    for (int t = 0; t < threads; ++t) tiles[t] = scratch.tiles[t].get(tilebytes);
    std::barrier between(threads);
    // Each band: its blocks of rows split between the threads, then the destination rows it
    // completes; the next band waits for those, since it writes over ring rows they read.
    auto run = [&](int t) {
        std::uint8_t* spare = tiles[t] + tilebytes - static_cast<std::size_t>(widest);
        for (int band = 0, start = 0; start < sh; ++band, start += BandRows) {
            const int first = start / detail::BlockRows;
            const int count = (std::min(start + BandRows, sh) - start + detail::BlockRows - 1) / detail::BlockRows;
            for (int b = first + count * t / threads; b < first + count * (t + 1) / threads; ++b)
                horizontalblock(k, source, b * detail::BlockRows, levels, work, tiles[t], spare);
            between.arrive_and_wait();
            for (Level& level : levels) {
                const int from = band ? level.produced[static_cast<std::size_t>(band) - 1] : 0;
                const int rows = level.produced[static_cast<std::size_t>(band)] - from;
                verticalrows(k, level, work, from + rows * t / threads, from + rows * (t + 1) / threads);
            }
            between.arrive_and_wait();
        }
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads; ++t) helpers.emplace_back(run, t);
    run(0);
    for (std::thread& h : helpers) h.join();
}

// Lists longer than this in all, on either axis, are not tabled (8 bytes a contribution): a long
// side's table would grow with the side times the kernel's reach.
constexpr double TabledContributions = double(1 << 19);

bool tableTooLarge(int sourceSide, int destinationSide, Kernel f, float support) {
    const ContributorRule rule(sourceSide, destinationSide, f, support);
    return static_cast<double>(destinationSide) * (2.0 * static_cast<double>(rule.width) + 3.0) > TabledContributions;
}

// The plain loop's arithmetic with each list made as it is used, never tabled: memory grows with
// the pictures alone. Each destination pixel of the horizontal pass walks its list once for its
// three channels; each destination row of the vertical pass walks its list once for each stretch
// of 64 KiB of its bytes.
void streamedlevel(const Picture& source, Picture& out, Kernel f, float support) {
    const ContributorRule columns(source.width(), out.width(), f, support);
    const ContributorRule rows(source.height(), out.height(), f, support);
    const std::size_t stride = static_cast<std::size_t>(out.width()) * 3;
    std::vector<std::uint8_t> work(stride * static_cast<std::size_t>(source.height()));
    for (int y = 0; y < source.height(); ++y) {
        const std::uint8_t* in = source.row(y);
        std::uint8_t* row = work.data() + static_cast<std::size_t>(y) * stride;
        for (int i = 0; i < out.width(); ++i) {
            const float center = columns.center(i);
            float sum[3] = {0.0f, 0.0f, 0.0f};
            for (int j = columns.left(center); j <= columns.right(center); ++j) {
                const float weight = columns.weight(center, j);
                if (weight == 0.0f) continue;
                const std::uint8_t* pixel = in + static_cast<std::size_t>(columns.pixel(j)) * 3;
                for (int c = 0; c < 3; ++c) sum[c] = sum[c] + weight * static_cast<float>(pixel[c]);
            }
            for (int c = 0; c < 3; ++c) row[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(c)] = detail::storechannel(sum[c]);
        }
    }
    // The sums of a row are kept for a stretch of its bytes at a time, not for the whole row.
    constexpr std::size_t Stretch = std::size_t{1} << 16;
    std::vector<float> sums(std::min(stride, Stretch));
    for (int i = 0; i < out.height(); ++i) {
        const float center = rows.center(i);
        for (std::size_t from = 0; from < stride; from += Stretch) {
            const std::size_t count = std::min(Stretch, stride - from);
            std::fill(sums.begin(), sums.end(), 0.0f);
            for (int j = rows.left(center); j <= rows.right(center); ++j) {
                const float weight = rows.weight(center, j);
                if (weight == 0.0f) continue;
                const std::uint8_t* in = work.data() + static_cast<std::size_t>(rows.pixel(j)) * stride + from;
                for (std::size_t b = 0; b < count; ++b) sums[b] = sums[b] + weight * static_cast<float>(in[b]);
            }
            std::uint8_t* row = out.row(i) + from;
            for (std::size_t b = 0; b < count; ++b) row[b] = detail::storechannel(sums[b]);
        }
    }
}

// Multiply-adds of the whole job, to keep small pictures on one thread.
std::size_t workload(const Picture& source, const std::vector<Level>& levels) {
    std::size_t total = 0;
    for (const Level& level : levels)
        total += level.columns.items.size() * static_cast<std::size_t>(source.height()) * 3 +
                 level.rows.items.size() * static_cast<std::size_t>(level.bytes());
    return total;
}

}  // namespace

int defaultthreads(int threadLimit) {
    if (threadLimit > 0) return std::min(threadLimit, MaxThreads);
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MaxThreads);
}

void resamplewith(ResampleEngine engine, int threads, Picture& source, std::span<Picture* const> destinations,
                  Kernel f, float support, int threadLimit) {
    if (source.width() < 1 || source.height() < 1) throw Error("Source bitmap too small");
    source.convertTo(PixelFormat::Bgr24);
    const detail::RowKernels* kernels = detail::rowkernels(engine);
    std::vector<Level> levels;
    std::size_t total = 0;
    for (Picture* destination : destinations) {
        if (destination->format() != PixelFormat::Bgr24)
            destination->reset(destination->width(), destination->height(), PixelFormat::Bgr24);
        if (destination->empty()) continue;
        // The plain loop keeps its tables whatever their size: it is the reference the others meet.
        const bool longSide = tableTooLarge(source.width(), destination->width(), f, support) ||
                              tableTooLarge(source.height(), destination->height(), f, support);
        if (engine == ResampleEngine::Streamed || (engine != ResampleEngine::Plain && longSide)) {
            streamedlevel(source, *destination, f, support);
            continue;
        }
        Level level;
        level.picture = destination;
        level.columns = buildcontributors(source.width(), destination->width(), f, support);
        level.rows = buildcontributors(source.height(), destination->height(), f, support);
        level.stride = roundup(static_cast<std::size_t>(level.bytes()), 64);
        level.offset = total;
        // The plain loop keeps every source row.
        if (kernels)
            planBands(level, source.height());
        else
            level.ring = source.height();
        total += level.stride * static_cast<std::size_t>(level.ring);
        levels.push_back(std::move(level));
    }
    if (levels.empty()) return;
    std::uint8_t* work = scratch.work.get(total);
    if (!kernels) {
        for (Level& level : levels) plainlevel(source, level, work + level.offset);
    } else {
        constexpr std::size_t OneThreadWork = std::size_t{1} << 20;
        if (threads == 0) threads = workload(source, levels) < OneThreadWork ? 1 : defaultthreads(threadLimit);
        threads = std::clamp(threads, 1, MaxThreads);
        fastlevels(*kernels, threads, source, levels, work);
    }
    if (scratch.work.capacity() > KeptWorkBytes) scratch.work.release();
}

}  // namespace celforge
