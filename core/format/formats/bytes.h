/*
 * Bounds-checked little-endian decoding over a borrowed span, and an encoder that appends to a
 * vector it owns. ByteReader keeps only a cursor into a span it does not own, so the bytes must
 * outlive it. Every typed read goes through read(), which checks the length against what remains
 * before moving the cursor, so a failed read leaves the position unchanged. ByteWriter grows its
 * vector one value at a time, while loadI32 and loadU16 decode fields of a record the caller has
 * already bounds-checked.
 */
#pragma once
// One small bounds-checked little-endian reader serves every parser: a read past the end
// raises "Read beyond end of file" and never touches memory outside the buffer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "core/system/errors.h"

namespace celforge {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

    std::size_t size() const { return data_.size(); }
    std::size_t position() const { return pos_; }
    // Cannot underflow, since seek and read keep pos_ at most size().
    std::size_t remaining() const { return data_.size() - pos_; }

    void seek(std::uint64_t pos) {
        // Seeking exactly to size() is allowed and leaves remaining() at 0; only a position past
        // the end raises.
        if (pos > data_.size()) throw Error(msg::ReadBeyondEnd);
        pos_ = static_cast<std::size_t>(pos);
    }
    void skip(std::uint64_t n) { seek(pos_ + n > pos_ ? pos_ + n : UINT64_MAX); }

    std::span<const std::uint8_t> read(std::uint64_t n) {
        // Comparing n with remaining(), not pos_ + n with size(), cannot overflow even for a huge
        // 64-bit count.
        if (n > remaining()) throw Error(msg::ReadBeyondEnd);
        auto out = data_.subspan(pos_, static_cast<std::size_t>(n));
        pos_ += static_cast<std::size_t>(n);
        return out;
    }
    // read() raises before memcpy runs, so dst is written only when all n bytes exist.
    void readInto(void* dst, std::size_t n) { std::memcpy(dst, read(n).data(), n); }

    std::uint8_t u8() { return read(1)[0]; }
    std::uint16_t u16() {
        auto b = read(2);
        // Low byte first: bytes 0x34, 0x12 give 0x1234.
        return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    }
    std::uint32_t u32() {
        auto b = read(4);
        return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
               (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    }
    // Reinterprets the unsigned value, so bytes FF FF FF FF give -1.
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int16_t i16() { return static_cast<std::int16_t>(u16()); }

private:
    std::span<const std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Little-endian field access in a fixed-size record already read.
inline std::int32_t loadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                                     (static_cast<std::uint32_t>(p[2]) << 16) |
                                     (static_cast<std::uint32_t>(p[3]) << 24));
}
// The caller guarantees two readable bytes at p; no bounds are checked here.
inline std::uint16_t loadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// Appending little-endian values to a byte buffer (the writers' memory stream).
class ByteWriter {
public:
    std::vector<std::uint8_t>& bytes() { return out_; }
    const std::vector<std::uint8_t>& bytes() const { return out_; }
    std::size_t size() const { return out_.size(); }
    void reserve(std::size_t n) { out_.reserve(n); }
    void u8(std::uint8_t v) { out_.push_back(v); }
    void u16(std::uint16_t v) {
        out_.push_back(static_cast<std::uint8_t>(v));
        out_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v) {
        std::uint32_t bits;
        // Copies the float's bits into an integer, so with IEEE 754 floats 1.0f is written as
        // bytes 00 00 80 3F.
        std::memcpy(&bits, &v, 4);
        u32(bits);
    }
    void bytes(const void* p, std::size_t n) {
        auto* b = static_cast<const std::uint8_t*>(p);
        out_.insert(out_.end(), b, b + n);
    }
    void text(const std::string& s) { bytes(s.data(), s.size()); }
    // Makes room for n bytes at the end and returns where they start.
    std::uint8_t* grow(std::size_t n) {
        std::size_t at = out_.size();
        // resize zero-fills the new bytes; the returned pointer is invalidated by any later call
        // that grows out_.
        out_.resize(at + n);
        return out_.data() + at;
    }

private:
    std::vector<std::uint8_t> out_;
};

}  // namespace celforge
