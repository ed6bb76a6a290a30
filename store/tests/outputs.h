// Store calls as the tests use them where only their output matters: each
// gives the call's output (an address, a size, a count), or 0 when the
// call failed, so that a check stays one line:
//     EXPECT_EQ(53u, storetest::add(*f, d.data(), d.size()));
// Tests of a failure's meaning call the store itself and compare its
// Result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/contacts.h"
#include "store/fixfile.h"
#include "store/keywords.h"
#include "store/notes.h"
#include "store/records.h"
#include "store/result.h"
#include "store/varfile.h"

namespace storetest {

// Record files.
inline uint32_t add(store::RecVarFile& f, const uint8_t* data, size_t len) {
    uint32_t a = 0;
    return f.add(data, len, a) ? 0 : a;
}
inline uint32_t add(store::RecFixFile& f, const uint8_t* rec) {
    uint32_t a = 0;
    return f.add(rec, a) ? 0 : a;
}
inline size_t read(store::RecVarFile& f, uint32_t addr, uint8_t* buf, size_t size) {
    size_t got = 0;
    return f.read(addr, buf, size, got) ? 0 : got;
}

// first, last, count, next and prev of the record files and stores.
template <class F>
uint32_t first(F& f) {
    uint32_t a = 0;
    return f.first(a) ? 0 : a;
}
template <class F>
uint32_t last(F& f) {
    uint32_t a = 0;
    return f.last(a) ? 0 : a;
}
template <class F>
uint32_t count(F& f) {
    uint32_t n = 0;
    return f.count(n) ? 0 : n;
}
template <class F>
uint32_t next(F& f, uint32_t addr) {
    uint32_t a = 0;
    return f.next(addr, a) ? 0 : a;
}
template <class F>
uint32_t prev(F& f, uint32_t addr) {
    uint32_t a = 0;
    return f.prev(addr, a) ? 0 : a;
}

// The card, contact and keyword stores: the address of what was added or
// read.
template <class S, class R>
uint32_t add(S& s, const R& r) {
    uint32_t a = 0;
    return s.add(r, a) ? 0 : a;
}
inline uint32_t add(store::KeywordStore& s, const store::StoreKeywordRecord& k) {
    uint32_t a = 0;
    return s.add(k, a) ? 0 : a;
}
inline uint32_t find(store::KeywordStore& s, store::StoreKeywordRecord& out, const store::StoreKeywordRecord& key,
                     int index) {
    uint32_t a = 0;
    return s.find(out, key, index, a) ? 0 : a;
}
template <class S, class R, class K>
uint32_t find(S& s, R& out, const K& key, int index) {
    uint32_t a = 0;
    return s.find(out, key, index, a) ? 0 : a;
}
inline uint32_t find(store::ContactStore& s, store::StoreContactRecord& out, const void* key, int len, int index) {
    uint32_t a = 0;
    return s.find(out, key, len, index, a) ? 0 : a;
}
inline uint32_t find_text(store::ContactStore& s, store::StoreContactRecord& out, std::string_view text, int index) {
    uint32_t a = 0;
    return s.find_text(out, text, index, a) ? 0 : a;
}
inline uint32_t find_number(store::ContactStore& s, store::StoreContactRecord& out, int32_t value, int index) {
    uint32_t a = 0;
    return s.find_number(out, value, index, a) ? 0 : a;
}
inline uint32_t find_tagged(store::CardStore& s, store::StoreCardRecord& out, uint32_t from) {
    uint32_t a = 0;
    return s.find_tagged(out, from, a) ? 0 : a;
}
template <class S, class R>
uint32_t step(S& s, R& out, int index, bool forward) {
    uint32_t a = 0;
    return s.step(out, index, forward, a) ? 0 : a;
}
template <class S, class R>
uint32_t edge(S& s, R& out, int index, bool last) {
    uint32_t a = 0;
    return s.edge(out, index, last, a) ? 0 : a;
}
template <class S, class R>
uint32_t first_in_list(S& s, R& out) {
    uint32_t a = 0;
    return s.first_in_list(out, a) ? 0 : a;
}
template <class S, class R>
uint32_t next_in_list(S& s, R& out, uint32_t from, bool forward) {
    uint32_t a = 0;
    return s.next_in_list(out, from, forward, a) ? 0 : a;
}
template <class S, class R>
uint32_t first_of(S& s, R& out, uint32_t owner) {
    uint32_t a = 0;
    return s.first_of(out, owner, a) ? 0 : a;
}
template <class S, class R>
uint32_t next_of(S& s, R& out, uint32_t owner, bool forward) {
    uint32_t a = 0;
    return s.next_of(out, owner, forward, a) ? 0 : a;
}
// True when the caller holds the record afterwards.
template <class S, class R>
bool claim_at(S& s, R& out, uint32_t addr, uint32_t who) {
    return !s.claim_at(out, addr, who);
}

// The notes store.
inline uint32_t alloc_block(store::NoteStore& n) {
    uint32_t a = 0;
    return n.alloc_block(a) ? 0 : a;
}

}  // namespace storetest
