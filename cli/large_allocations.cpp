// Large buffers of the command line (whole files, pictures, encoded output) ask the kernel for
// huge pages. A one-shot process touches every page of such a buffer once, and faulting in
// 4 KiB pages one by one costs more than the work done on them.
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <malloc.h>
#include <sys/mman.h>
#endif

#if defined(__GLIBC__)
namespace {
// Pictures of a few hundred KiB come and go once per file in a batch. glibc would hand each one
// fresh pages (mmap, or a heap grown and trimmed again) that fault in one by one and are zeroed
// twice; keeping freed memory in the heap lets the next file reuse warm pages.
const bool keepFreedMemory = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    return true;
}();
}  // namespace
#endif

void* operator new(std::size_t size) {
    void* p = nullptr;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::size_t HugePage = std::size_t{2} << 20;
    if (size >= 2 * HugePage) {
        const std::size_t rounded = (size + HugePage - 1) / HugePage * HugePage;
        p = std::aligned_alloc(HugePage, rounded);
        if (p) madvise(p, rounded, MADV_HUGEPAGE);
    }
#endif
    if (!p) p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

// The matching releases: what operator new took from malloc goes back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
