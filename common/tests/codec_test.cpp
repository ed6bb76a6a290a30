/*
 * Writes fields into small byte buffers and compares them with literal bytes, so the stored layout
 * is pinned apart from the code that reads it back. Integers lie low byte first. The reader and
 * writer keep a failure state that ok() reports, and a reader that has run past its input gives
 * zero from then on. Signatures are written into headers and checked in place.
 */
#include <gtest/gtest.h>

#include <vector>

#include "common/bytecodec.h"
#include "common/signature.h"

TEST(Codec, LittleEndianFieldsRoundTrip) {
    uint8_t b[8] = {};
    codec::put_u16(b, 0, 0x1234);
    codec::put_u32(b, 2, 0xA1B2C3D4u);
    codec::put_i16(b, 6, -2);
    const uint8_t want[8] = {0x34, 0x12, 0xD4, 0xC3, 0xB2, 0xA1, 0xFE, 0xFF};
    EXPECT_EQ(0, memcmp(b, want, 8));
    EXPECT_EQ(0xA1B2C3D4u, codec::get_u32(b, 2));
    EXPECT_EQ(-2, codec::get_i16(b, 6));
}

TEST(Codec, ReaderStopsAtEndOfInput) {
    const uint8_t b[3] = {1, 2, 3};
    codec::Reader r(b, sizeof b);
    EXPECT_EQ(0x0201, r.u16());
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(0u, r.u32());  // only one byte left
    EXPECT_FALSE(r.ok());
    EXPECT_EQ(0, r.u8());  // stays failed
}

TEST(Codec, TextFieldsArePaddedAndBounded) {
    uint8_t b[6];
    // The 0xEE filler makes a padding byte that text() left unwritten show up as a mismatch.
    memset(b, 0xEE, sizeof b);
    codec::Writer w(b, sizeof b);
    w.text("abc", 5);
    w.u8(9);
    ASSERT_TRUE(w.ok());
    const uint8_t want[6] = {'a', 'b', 'c', 0, 0, 9};
    EXPECT_EQ(0, memcmp(b, want, 6));

    codec::Writer w2(b, sizeof b);
    w2.text("abcde", 5);  // no room for the NUL
    EXPECT_FALSE(w2.ok());

    const uint8_t full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ("wxyz", codec::get_text(full, 0, 4));  // no NUL: stops at width
}

TEST(Signature, StoreHeaderLayout) {
    uint8_t h[sig::StoreHeader::kSize] = {};
    // Fourteen characters, 0x1A and a zero fill the 16 bytes exactly.
    ASSERT_TRUE(sig::write_signature(h, 16, "Z6PDB Vers 1.0"));
    codec::put<sig::StoreHeader::Version>(h, 0x0102);
    EXPECT_EQ(0x1A, h[14]);
    EXPECT_EQ(0, h[15]);
    EXPECT_EQ(0x02, h[35]);
    EXPECT_EQ(0x01, h[36]);
    EXPECT_TRUE(sig::check_signature(h, 16, "Z6PDB Vers 1.0"));
    EXPECT_FALSE(sig::check_signature(h, 16, "Z6VLR Vers 1.0"));
    EXPECT_EQ("Z6PDB Vers 1.0", sig::signature_text(h, 16));

    uint8_t n[sig::NoteStoreHeader::kSize] = {};
    ASSERT_TRUE(sig::write_signature(n, 15, "Z6NP Vers 1.0"));
    EXPECT_EQ(0x1A, n[13]);
    EXPECT_FALSE(sig::write_signature(n, 15, "Z6NPX Vers 1.0"));  // too long for 15
}
