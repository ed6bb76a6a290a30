/*
 * Converts a colour set to and from the bytes of one scheme's record. Both directions take their
 * positions from ColourFileLayout and leave the dialog sets to PutDialog and GetDialog, whose word
 * orders must stay alike. The record pointer is past the file header already, and the caller
 * provides all 216 bytes, as no length is checked.
 */
#include "dbconvert/tui/colours.h"

namespace tui {
namespace {

void PutDialog(uint8_t* p, const TuiDialogColours& d) {
    // Word i lands at byte 2 * i, so selected, the sixth, goes to offset 10, where GetDialog reads
    // it.
    const uint16_t words[6] = {d.normal, d.hotKey, d.focused, d.focusedHotKey, d.disabled, d.selected};
    for (int i = 0; i < 6; ++i) codec::put_u16(p, i * 2, words[i]);
}

TuiDialogColours GetDialog(const uint8_t* p) {
    TuiDialogColours d;
    d.normal = codec::get_u16(p, 0);
    d.hotKey = codec::get_u16(p, 2);
    d.focused = codec::get_u16(p, 4);
    d.focusedHotKey = codec::get_u16(p, 6);
    d.disabled = codec::get_u16(p, 8);
    d.selected = codec::get_u16(p, 10);
    return d;
}

}  // namespace

void EncodeColourSet(const TuiColourSet& set, uint8_t* record) {
    using L = ColourFileLayout;
    for (int i = 0; i < kColourRoles; ++i) codec::put_u16(record, L::Attributes::offset + i * 2, set.attributes[i]);
    PutDialog(record + L::Dialog1::offset, set.dialog1);
    PutDialog(record + L::Dialog2::offset, set.dialog2);
    PutDialog(record + L::Dialog3::offset, set.dialog3);
}

TuiColourSet DecodeColourSet(const uint8_t* record) {
    using L = ColourFileLayout;
    TuiColourSet set;
    for (int i = 0; i < kColourRoles; ++i) set.attributes[i] = codec::get_u16(record, L::Attributes::offset + i * 2);
    set.dialog1 = GetDialog(record + L::Dialog1::offset);
    set.dialog2 = GetDialog(record + L::Dialog2::offset);
    set.dialog3 = GetDialog(record + L::Dialog3::offset);
    return set;
}

}  // namespace tui
