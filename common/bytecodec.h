// Byte-layout codec for everything that goes into a file, onto the
// clipboard, through DDE or to another process.
//
// Stored and transmitted records are little-endian with fixed-width fields
// and no padding. They are read and written field by field through the
// Reader and Writer below, never by copying a struct. Each record type
// declares its fields as Field<offset, width> and checks its total size at
// compile time:
//
//     struct Sig {                              // 18 bytes
//         using Text    = codec::Field<0, 16>;
//         using Version = codec::Field<16, 2>;
//         static constexpr size_t kSize = codec::end_of<Version>;
//     };
//     static_assert(Sig::kSize == 18);
//
// A Reader never reads past the bytes it was given: a short or damaged
// buffer sets its failed flag and yields zeros, so a decoder checks ok()
// once at the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace codec {

template <size_t Offset, size_t Width>
struct Field {
    static constexpr size_t offset = Offset;
    static constexpr size_t width = Width;
    static constexpr size_t end = Offset + Width;
};

template <class F>
inline constexpr size_t end_of = F::end;

// Fixed-offset access into a buffer already known to hold the record.
inline uint8_t get_u8(const uint8_t* p, size_t off) { return p[off]; }
inline uint16_t get_u16(const uint8_t* p, size_t off) {
    return static_cast<uint16_t>(p[off] | (p[off + 1] << 8));
}
inline uint32_t get_u32(const uint8_t* p, size_t off) {
    return static_cast<uint32_t>(p[off]) | (static_cast<uint32_t>(p[off + 1]) << 8) |
           (static_cast<uint32_t>(p[off + 2]) << 16) | (static_cast<uint32_t>(p[off + 3]) << 24);
}
inline int16_t get_i16(const uint8_t* p, size_t off) { return static_cast<int16_t>(get_u16(p, off)); }
inline int32_t get_i32(const uint8_t* p, size_t off) { return static_cast<int32_t>(get_u32(p, off)); }

inline void put_u8(uint8_t* p, size_t off, uint8_t v) { p[off] = v; }
inline void put_u16(uint8_t* p, size_t off, uint16_t v) {
    p[off] = static_cast<uint8_t>(v);
    p[off + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put_u32(uint8_t* p, size_t off, uint32_t v) {
    p[off] = static_cast<uint8_t>(v);
    p[off + 1] = static_cast<uint8_t>(v >> 8);
    p[off + 2] = static_cast<uint8_t>(v >> 16);
    p[off + 3] = static_cast<uint8_t>(v >> 24);
}
inline void put_i16(uint8_t* p, size_t off, int16_t v) { put_u16(p, off, static_cast<uint16_t>(v)); }
inline void put_i32(uint8_t* p, size_t off, int32_t v) { put_u32(p, off, static_cast<uint32_t>(v)); }

// Field-typed access: get<F>(buf) reads the field's width (1, 2 or 4).
template <class F>
inline uint32_t get(const uint8_t* p) {
    static_assert(F::width == 1 || F::width == 2 || F::width == 4, "numeric field width");
    if constexpr (F::width == 1) return get_u8(p, F::offset);
    else if constexpr (F::width == 2) return get_u16(p, F::offset);
    else return get_u32(p, F::offset);
}
template <class F>
inline void put(uint8_t* p, uint32_t v) {
    static_assert(F::width == 1 || F::width == 2 || F::width == 4, "numeric field width");
    if constexpr (F::width == 1) put_u8(p, F::offset, static_cast<uint8_t>(v));
    else if constexpr (F::width == 2) put_u16(p, F::offset, static_cast<uint16_t>(v));
    else put_u32(p, F::offset, v);
}

// A fixed-size text field: up to width bytes, NUL-padded. The text read back
// stops at the first NUL or at the field's end, whichever comes first.
inline std::string get_text(const uint8_t* p, size_t off, size_t width) {
    size_t n = 0;
    while (n < width && p[off + n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p + off), n);
}
// Writes text NUL-padded into the field. Returns false (and writes nothing)
// when the text does not fit; with keep_nul the last byte must stay NUL.
inline bool put_text(uint8_t* p, size_t off, size_t width, std::string_view text, bool keep_nul = true) {
    size_t room = keep_nul ? (width == 0 ? 0 : width - 1) : width;
    if (text.size() > room) return false;
    std::memset(p + off, 0, width);
    std::memcpy(p + off, text.data(), text.size());
    return true;
}
template <class F>
inline std::string get_text(const uint8_t* p) { return get_text(p, F::offset, F::width); }
template <class F>
inline bool put_text(uint8_t* p, std::string_view text, bool keep_nul = true) {
    return put_text(p, F::offset, F::width, text, keep_nul);
}

// Sequential, bounds-checked reading of bytes from outside.
class Reader {
public:
    Reader(const void* data, size_t size)
        : p_(static_cast<const uint8_t*>(data)), n_(size) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t size() const { return n_; }
    size_t remaining() const { return n_ - pos_; }
    // Marks the input damaged (for checks a decoder makes itself).
    void fail() { ok_ = false; }

    bool need(size_t k) {
        if (!ok_ || k > n_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    uint8_t u8() { return need(1) ? p_[pos_++] : 0; }
    uint16_t u16() {
        if (!need(2)) return 0;
        uint16_t v = get_u16(p_, pos_);
        pos_ += 2;
        return v;
    }
    uint32_t u32() {
        if (!need(4)) return 0;
        uint32_t v = get_u32(p_, pos_);
        pos_ += 4;
        return v;
    }
    int16_t i16() { return static_cast<int16_t>(u16()); }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    bool bytes(void* dst, size_t k) {
        if (!need(k)) {
            std::memset(dst, 0, k);
            return false;
        }
        std::memcpy(dst, p_ + pos_, k);
        pos_ += k;
        return true;
    }
    std::string text(size_t width) {
        if (!need(width)) return {};
        std::string s = get_text(p_, pos_, width);
        pos_ += width;
        return s;
    }
    bool skip(size_t k) {
        if (!need(k)) return false;
        pos_ += k;
        return true;
    }
    const uint8_t* here() const { return p_ + pos_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Sequential writing into a buffer of known size; overflow sets the failed
// flag and writes nothing further.
class Writer {
public:
    Writer(void* data, size_t size) : p_(static_cast<uint8_t*>(data)), n_(size) {}

    bool ok() const { return ok_; }
    size_t pos() const { return pos_; }
    size_t remaining() const { return n_ - pos_; }

    bool room(size_t k) {
        if (!ok_ || k > n_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    void u8(uint8_t v) {
        if (room(1)) p_[pos_++] = v;
    }
    void u16(uint16_t v) {
        if (room(2)) { put_u16(p_, pos_, v); pos_ += 2; }
    }
    void u32(uint32_t v) {
        if (room(4)) { put_u32(p_, pos_, v); pos_ += 4; }
    }
    void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    void bytes(const void* src, size_t k) {
        if (room(k)) { std::memcpy(p_ + pos_, src, k); pos_ += k; }
    }
    void zeros(size_t k) {
        if (room(k)) { std::memset(p_ + pos_, 0, k); pos_ += k; }
    }
    // Fixed-size text, NUL-padded; a text too long for the field fails.
    void text(std::string_view s, size_t width, bool keep_nul = true) {
        if (!room(width)) return;
        if (!put_text(p_, pos_, width, s, keep_nul)) { ok_ = false; return; }
        pos_ += width;
    }

private:
    uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace codec
