// Reading the controls of dialog templates in both of Win32's forms, and
// refusing damaged ones.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "timemgr/views/logic/pagetemplate.h"

using namespace timemgr;

namespace {

// Win32's DS_SETFONT style bit. Both builders set it because their font fields follow the title; a
// reader that ignored it would take those fields for the first control.
constexpr uint32_t kSetFont = 0x40;

// Grows a template in memory order, low byte first: Dword(0x80C80040) appends 40 00 C8 80. The
// calls return the object, so a chain reads like the template's field list.
class Bytes {
public:
    Bytes& Word(uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    Bytes& Dword(uint32_t v) { return Word(static_cast<uint16_t>(v)).Word(static_cast<uint16_t>(v >> 16)); }
    // Widens each byte to one 16-bit unit and ends with a zero unit. The unsigned char matters: a
    // signed \xE9 would widen to 0xFFE9 instead of 0x00E9.
    Bytes& Text(const std::string& s) {
        for (unsigned char c : s) Word(c);
        return Word(0);
    }
    // Counts from the buffer's start, which is also the template's, as each control's header must
    // begin on a 4-byte boundary there.
    Bytes& Align() {
        while (b.size() % 4) b.push_back(0);
        return *this;
    }
    std::vector<uint8_t> b;
};

// DLGTEMPLATE with a font and two controls: a check box by atom and a
// control by class name.
std::vector<uint8_t> Standard() {
    Bytes t;
    t.Dword(0x80C80000u | kSetFont).Dword(0).Word(2).Word(0).Word(0).Word(200).Word(100);
    t.Word(0).Word(0).Text("Page").Word(8).Text("MS Sans Serif");
    t.Align().Dword(0x50010003u).Dword(0).Word(10).Word(20).Word(60).Word(10).Word(105);
    // 0xFFFF says that a predefined class atom follows instead of a name; 0x0080 is the button.
    // The last word is the size of the creation data, here none.
    t.Word(0xFFFF).Word(0x0080).Text("&Alarm").Word(0);
    t.Align().Dword(0x50000000u).Dword(0x200).Word(80).Word(20).Word(40).Word(12).Word(106);
    t.Text("HalvorixTime").Text("").Word(0);
    return t.b;
}

// DLGTEMPLATEEX with a static text (creation data skipped) and an edit.
std::vector<uint8_t> Extended() {
    Bytes t;
    t.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0x80C80000u | kSetFont).Word(2);
    t.Word(0).Word(0).Word(200).Word(100).Word(0).Word(0).Text("");
    t.Word(8).Word(400).Word(0).Text("MS Shell Dlg");
    // The extended form puts help id and extended style before the style, and its control id is 32
    // bits wide: 70000 cut to 16 bits would read as 4464.
    t.Align().Dword(0).Dword(0).Dword(0x50000080u).Word(4).Word(6).Word(50).Word(8).Dword(70000);
    t.Word(0xFFFF).Word(0x0082).Text("Lead \xE9").Word(3);
    // Three bytes leave the offset odd, so the edit is found only if the reader skips them and
    // then aligns again.
    t.b.insert(t.b.end(), {1, 2, 3});
    t.Align().Dword(7).Dword(0).Dword(0x50810080u).Word(60).Word(4).Word(30).Word(12).Dword(106);
    // A title may also be 0xFFFF and a resource number, which reads back as "#5".
    t.Word(0xFFFF).Word(0x0081).Word(0xFFFF).Word(5).Word(0);
    return t.b;
}

}  // namespace

TEST(PageTemplate, ControlsOfAStandardTemplate) {
    std::vector<uint8_t> t = Standard();
    auto info = ReadDialogTemplate(t.data(), t.size());
    ASSERT_TRUE(info);
    EXPECT_FALSE(info->extended);
    ASSERT_EQ(info->controls.size(), 2u);
    const TemplateControl& check = info->controls[0];
    EXPECT_EQ(check.className, "button");
    EXPECT_EQ(check.text, "&Alarm");
    EXPECT_EQ(check.id, 105u);
    EXPECT_EQ(check.style, 0x50010003u);
    EXPECT_EQ(check.x, 10);
    EXPECT_EQ(check.cy, 10);
    const TemplateControl& time = info->controls[1];
    EXPECT_EQ(time.className, "HalvorixTime");
    EXPECT_EQ(time.text, "");
    EXPECT_EQ(time.exStyle, 0x200u);
    EXPECT_EQ(time.x, 80);
}

TEST(PageTemplate, ControlsOfAnExtendedTemplate) {
    std::vector<uint8_t> t = Extended();
    auto info = ReadDialogTemplate(t.data(), t.size());
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->extended);
    ASSERT_EQ(info->controls.size(), 2u);
    EXPECT_EQ(info->controls[0].className, "static");
    EXPECT_EQ(info->controls[0].text, "Lead \xE9");
    EXPECT_EQ(info->controls[0].id, 70000u);
    EXPECT_EQ(info->controls[1].className, "edit");
    EXPECT_EQ(info->controls[1].text, "#5");
    EXPECT_EQ(info->controls[1].id, 106u);
    EXPECT_EQ(info->controls[1].style, 0x50810080u);
}

TEST(PageTemplate, DamagedTemplatesReadAsNothing) {
    for (const std::vector<uint8_t>& whole : {Standard(), Extended()}) {
        // Each cut drops at least two bytes. Standard() is 152 bytes long, so its last cut, 150,
        // lacks just the final creation data size.
        for (size_t cut = 0; cut + 1 < whole.size(); cut += 3) {
            std::vector<uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_FALSE(ReadDialogTemplate(part.data(), part.size())) << cut;
        }
    }
    std::vector<uint8_t> more = Standard();
    // Offset 8, after the two style dwords, is the low byte of the control count.
    more[8] = 3;  // three controls where two follow
    EXPECT_FALSE(ReadDialogTemplate(more.data(), more.size()));
    std::vector<uint8_t> atom = Standard();
    // Turns the check box's atom 0x0080 into 0x0090, which names no predefined class.
    for (size_t i = 0; i + 3 < atom.size(); ++i)
        if (atom[i] == 0xFF && atom[i + 1] == 0xFF && atom[i + 2] == 0x80) atom[i + 2] = 0x90;
    EXPECT_FALSE(ReadDialogTemplate(atom.data(), atom.size()));
    EXPECT_FALSE(ReadDialogTemplate(nullptr, 10));
}
