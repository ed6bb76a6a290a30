/*
 * Lays out message, question and input boxes as arrays of elements, runs them through RunOnce and
 * turns the exit code that ends them into the caller's answer. Element texts and data are passed
 * by address, so they have to outlive the run. The progress window works another way: it draws
 * straight onto tui.screen and keeps its geometry and saved background in tui.progress between
 * calls. DlgProgressOpen comes first, then text changes and polls, and DlgProgressClose takes the
 * pointer that opening returned.
 */
#include "dbconvert/tui/boxes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "dbconvert/tui/tui.h"

namespace tui {
namespace {

constexpr char kQuestionIcon[] = "\xDC\xDF\xDC\x20\xDC\xDF\x20\xDC\x20";
constexpr char kExclamationIcon[] = "\x20\xDB\x20\x20\xDB\x20\x20\xDC\x20";
constexpr char kInformationIcon[] = "\x20\xDF\x20\xDF\xDB\x20\xDC\xDB\xDC";
// A cut text is 67 + 3 = 70 characters long, so DlgShowMessage never makes a box wider than 70 + 6
// = 76 columns.
constexpr int kMessageMax = 70, kMessageCut = 67;
constexpr int kBoxRow = 9;
constexpr char kOk[] = "  _Ok  ";
constexpr char kCancel[] = "_Cancel";

void* Text(const char* text) { return const_cast<char*>(text ? text : ""); }
int Length(const char* text) { return text ? static_cast<int>(std::strlen(text)) : 0; }
int CentredCol(int width) { return (kScreenColumns - width) / 2; }

int RunOnce(Tui& tui, TuiDialog& dialog) {
    DlgOpen(tui, dialog, true, true);
    const int result = DlgRun(tui, dialog);
    DlgClose(tui, dialog);
    return result;
}

// The icon and the three lines that the button, Cancel and Continue boxes
// begin with; answers the longest line.
int PutLines(TuiElement* elements, TuiCharBlock& icon, const char* iconChars, const char* const lines[3]) {
    icon = {3, 3, iconChars};
    DlgInitElement(elements[0], 0, 1, 1, 0, 0, KindCharBlock, &icon, -1, -1, -1, -1);
    int longest = 0;
    for (int i = 0; i < 3; ++i) {
        DlgInitElement(elements[1 + i], i, 6, 1, 0, 0, KindText, Text(lines[i]), -1, -1, -1, -1);
        longest = std::max(longest, Length(lines[i]));
    }
    return longest;
}

// The text starts at column 6, so longest + 7 leaves one column after it. A longest line of 20
// with "_Cancel" (7) gives width max(27, 11) = 27 and puts the button at (27 - 7 - 4) / 2 = 8.
// What RunOnce returns is dropped.
void SingleButtonBox(Tui& tui, const char* const lines[3], const char* button, int exitCode, const char* icon,
                     const TuiDialogColours* colours) {
    TuiElement elements[5];
    TuiCharBlock block;
    const int longest = PutLines(elements, block, icon, lines);
    const int width = std::max(longest + 7, Length(button) + 4);
    DlgInitElement(elements[4], 4, (width - Length(button) - 4) / 2, 1, 'C', exitCode, KindDefaultButton,
                   Text(button), -1, -1, -1, -1);
    TuiDialog dialog;
    DlgInitDialog(dialog, kBoxRow, CentredCol(width), 7, width, colours, 1, 5, 0, elements);
    RunOnce(tui, dialog);
}

void ShowFormatted(Tui& tui, TuiMessageBox box, const char* format, va_list args) {
    char text[100];
    std::vsnprintf(text, sizeof text, format, args);
    DlgShowMessage(tui, text, box);
}

}  // namespace

void DlgShowMessage(Tui& tui, const char* text, TuiMessageBox box) {
    std::string message = text ? text : "";
    if (message.size() > kMessageMax) message = message.substr(0, kMessageCut) + "...";
    const int width = std::max(10, static_cast<int>(message.size()) + 6);
    TuiCharBlock icon{3, 3, box == TuiMessageBox::kError ? kExclamationIcon : kInformationIcon};
    TuiElement elements[3];
    DlgInitElement(elements[0], 0, 1, 1, 0, 0, KindCharBlock, &icon, -1, -1, -1, -1);
    DlgInitElement(elements[1], 1, 5, 1, 0, 0, KindText, message.data(), -1, -1, -1, -1);
    DlgInitElement(elements[2], 3, (width - 10) / 2, 1, 'O', -2, KindDefaultButton, Text(kOk), -1, -1, -1, -1);
    TuiDialog dialog;
    DlgInitDialog(dialog, kBoxRow, CentredCol(width), 6, width,
                  box == TuiMessageBox::kError ? kDialogColours2 : kDialogColours1, 1, 3, 0, elements);
    RunOnce(tui, dialog);
}

void DlgErrorBox(Tui& tui, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowFormatted(tui, TuiMessageBox::kError, format, args);
    va_end(args);
}

void DlgInfoBox(Tui& tui, const char* format, ...) {
    va_list args;
    va_start(args, format);
    ShowFormatted(tui, TuiMessageBox::kInformation, format, args);
    va_end(args);
}

int DlgButtonBox(Tui& tui, const DlgButtonBoxText& text) {
    TuiElement elements[7];
    TuiCharBlock icon;
    const int longest = PutLines(elements, icon, kQuestionIcon, text.lines);
    const char* buttons[3];
    int count = 0, sum = 0;
    // Buttons without text are squeezed out first, so the answer counts only those shown: with
    // buttons "", "_A" and "_B" the choice of "_A" is 0.
    for (const char* b : text.buttons)
        if (Length(b) > 0) {
            buttons[count++] = b;
            sum += Length(b) + 4;
        }
    const int width = std::max(longest + 7, 2 + sum);
    // Shares the free columns out before, between and after the buttons. For the Yes and No texts
    // sum is 2 * (7 + 4) = 22; a longest line of 30 gives width 37, gap 15 / 3 + 1 = 6 and columns
    // 6 and 23. With no button the divisor is still 1.
    const int gap = (width - sum) / (count + 1) + 1;
    int col = gap;
    for (int i = 0; i < count; ++i) {
        const char* mark = std::strchr(buttons[i], '_');
        // The cast keeps letters above 127 from turning negative where char is signed.
        const int hotKey = mark && mark[1] ? store::StoreCharUpper(tui.lang, static_cast<uint8_t>(mark[1])) : 0;
        const int index = 4 + i;
        // Exit codes start at 1, and each button is linked to its neighbours by element index,
        // with -1 at both ends of the row.
        DlgInitElement(elements[index], 4, col, 1, hotKey, i + 1, i == 0 ? KindDefaultButton : KindButton,
                       Text(buttons[i]), -1, -1, i > 0 ? index - 1 : -1, i + 1 < count ? index + 1 : -1);
        col += Length(buttons[i]) + gap + 4;
    }
    TuiDialog dialog;
    DlgInitDialog(dialog, kBoxRow, CentredCol(width), 7, width, &tui.DlgColours3, 1, count + 4, 0, elements);
    int result = RunOnce(tui, dialog);
    // -1 counts as the first button. Exit codes 1 to 3 leave as 0 to 2, while -2 passes unchanged.
    if (result == -1) result = 1;
    return result == -2 ? -2 : result - 1;
}

int DlgAskYesNo(Tui& tui, const char* line1, const char* line2, const char* line3) {
    DlgButtonBoxText text;
    text.lines[0] = line1;
    text.lines[1] = line2;
    text.lines[2] = line3;
    text.buttons[0] = " _Yes  ";
    text.buttons[1] = "  _No  ";
    // Only index 0 means Yes, so -2 from a box that was left or never opened counts as No.
    return DlgButtonBox(tui, text) == 0 ? 1 : 0;
}

int DlgAskOkCancel(Tui& tui, const char* line1, const char* line2, const char* line3) {
    DlgButtonBoxText text;
    text.lines[0] = line1;
    text.lines[1] = line2;
    text.lines[2] = line3;
    text.buttons[0] = kOk;
    text.buttons[1] = kCancel;
    return DlgButtonBox(tui, text) == 0 ? 1 : 0;
}

void DlgCancelBox(Tui& tui, const char* line1, const char* line2, const char* line3) {
    const char* lines[3] = {line1, line2, line3};
    SingleButtonBox(tui, lines, kCancel, -2, kExclamationIcon, kDialogColours2);
}

void DlgContinueBox(Tui& tui, const char* line1, const char* line2, const char* line3) {
    const char* lines[3] = {line1, line2, line3};
    SingleButtonBox(tui, lines, "_Continue", -1, kInformationIcon, kDialogColours1);
}

int DlgInputBoxIn(Tui& tui, TuiInputBox& box, const char* title, const char* prompt, char* buffer, int maxLength,
                  bool hidden) {
    const int promptLength = Length(prompt);
    // A prompt of 10 and a field of 20 need 35 columns: the field covers 12 to 31, and the
    // buttons, 10 columns each, start at 15 / 3 = 5 and 30 / 3 + 10 = 20.
    const int width = std::max({24, Length(title), maxLength + promptLength + 5});
    box.line = {0, static_cast<uint16_t>(width), 1};
    box.field = TuiEditField{};
    box.field.editType = hidden ? kEditHidden : kEditText;
    box.field.width = static_cast<uint16_t>(maxLength);
    box.field.cursor = 1000;
    box.field.value = buffer;
    TuiElement* e = box.elements;
    DlgInitElement(e[0], 0, -1, 1, 0, 0, KindHotText, Text(title), -1, -1, -1, -1);
    DlgInitElement(e[1], 1, 0, 1, 0, 0, KindLine, &box.line, -1, -1, -1, -1);
    DlgInitElement(e[2], 2, 1, 1, 0, 0, KindHotText, Text(prompt), -1, -1, -1, -1);
    // From the field the links lead down to Ok; both buttons lead back up to it and sideways to
    // each other.
    DlgInitElement(e[3], 2, promptLength + 2, 1, 0, 0, KindEdit, &box.field, -1, 4, -1, -1);
    DlgInitElement(e[4], 4, (width - 20) / 3, 1, 'O', -1, KindDefaultButton, Text(kOk), 3, -1, -1, 5);
    DlgInitElement(e[5], 4, (width - 20) * 2 / 3 + 10, 1, 'C', -2, KindButton, Text(kCancel), 3, -1, 4, -1);
    DlgInitDialog(box.dialog, 8, CentredCol(width), 7, width, kDialogColours1, 1, 6, 0, box.elements);
    // The field edits the buffer in place: a cancelled box gives it back.
    const std::string before(buffer, strnlen(buffer, maxLength));
    // Only Ok's exit code keeps the edit. The copy back includes the terminator, at most maxLength
    // + 1 bytes.
    if (RunOnce(tui, box.dialog) == -1) return 1;
    std::memcpy(buffer, before.c_str(), before.size() + 1);
    return 0;
}

int DlgInputBox(Tui& tui, const char* title, const char* prompt, char* buffer, int maxLength, bool hidden) {
    TuiInputBox box;
    return DlgInputBoxIn(tui, box, title, prompt, buffer, maxLength, hidden);
}

uint8_t* DlgProgressOpen(Tui& tui, const char* title) {
    TuiProgressState& p = tui.progress;
    // A second opening gets null, which DlgProgressClose ignores, so a nested caller cannot take
    // down the first window.
    if (p.open) return nullptr;
    const int length = Length(title);
    const int w = length < 36 ? 40 : length + 4;
    const int l = (kScreenColumns - w) / 2;
    p.savedScreen = static_cast<uint8_t*>(store::StoreMemAlloc(tui.pool, static_cast<uint32_t>(w * 22 + 88)));
    if (!p.savedScreen) {
        DlgHookNoMemory(tui);
        return nullptr;
    }
    p.pointerWasShown = tui.events.pointerShown;
    if (tui.events.mouseInUse) MouseHideCursor(tui);
    // w + 3 columns by 10 rows take in the frame (rows 8 to 16) and the shadow one column right
    // and one row below. DlgProgressClose must restore the same rectangle.
    ScrSaveRect(tui.screen, l - 1, 8, w + 3, 10, p.savedScreen);
    const TuiDialogColours& c = tui.DlgColours1;
    ScrFill(tui.screen, l - 1, 8, l + w, 16, ' ', c.normal);
    ScrBox(tui.screen, l - 1, 8, l + w, 16, 1, c.normal);
    const uint16_t shadow = tui.TuiColours.attributes[kRoleShadow];
    for (int i = 0; i < w + 2; ++i) ScrPutAttr(tui.screen, l + i, 17, shadow);
    for (int r = 9; r <= 17; ++r) ScrPutAttr(tui.screen, l + w + 1, r, shadow);
    ScrPutText(tui.screen, l + (w - length) / 2, 9, title, c.normal);
    p.buttonOffset = (w - 6 - 4) / 2;
    DlgDrawButtonFace(tui, l + p.buttonOffset, 13, kCancel, c.focusedHotKey, c.focused);
    p.width = w;
    p.left = l;
    p.open = true;
    if (tui.events.mouseInUse) MouseShowCursor(tui);
    return p.savedScreen;
}

void DlgProgressSetText(Tui& tui, const char* text) {
    const TuiProgressState& p = tui.progress;
    if (!p.open) return;
    const bool pointerShown = tui.events.pointerShown;
    if (tui.events.mouseInUse) MouseHideCursor(tui);
    // The line keeps inside the window.
    const std::string shown = std::string(text ? text : "").substr(0, std::max(0, p.width - 4));
    const int length = static_cast<int>(shown.size());
    // The two runs of spaces and the text together fill p.width - 4 columns, which wipes a longer
    // earlier text. Width 40 and 11 characters give 12 before and 13 after.
    const int before = (p.width - length - 4) / 2;
    const uint16_t attr = tui.DlgColours1.normal;
    ScrPutRun(tui.screen, p.left + 2, 11, ' ', before, attr);
    ScrPutText(tui.screen, p.left + 2 + before, 11, shown.c_str(), attr);
    ScrPutRun(tui.screen, p.left + 2 + before + length, 11, ' ', p.width - length - before - 4, attr);
    if (tui.events.mouseInUse && pointerShown) MouseShowCursor(tui);
}

// Handles the mouse first, then takes one key; a key that does not cancel is used up all the same.
// An answer of 1 leaves the window open, so the caller still has to close it.
int DlgProgressPollCancel(Tui& tui) {
    TuiProgressState& p = tui.progress;
    TuiFlush(tui);
    KbdPump(tui);
    TuiEventState& e = tui.events;
    TuiEventCode code;
    if (e.mouseInUse && !e.mouseQueue.empty() && MouseReadEvent(tui, code)) {
        e.MouseColumn = e.status.col;
        e.MouseRow = e.status.row;
        const bool pressed = code != EvLeftHeld && code != EvRightHeld;
        // The hit area is ten columns wide from where the button was drawn: a window 40 wide at
        // column 20 has offset 15, so columns 35 to 44 count.
        const int left = p.left + p.buttonOffset;
        if (p.open && pressed && MouseInRect(tui, left, 13, left + 6 + 3, 15)) return 1;
    }
    if (!KbdTakeKey(tui, code)) return 0;
    return code == EvEnter || code == EvEsc || code == EvSpace || code == 'C' || code == 'c' ? 1 : 0;
}

void DlgProgressClose(Tui& tui, uint8_t* savedScreen) {
    TuiProgressState& p = tui.progress;
    // Only the pointer held for the open window is accepted; with null, another pointer or a
    // second close nothing happens.
    if (!p.open || !savedScreen || savedScreen != p.savedScreen) return;
    if (tui.events.mouseInUse) MouseHideCursor(tui);
    ScrRestoreRect(tui.screen, p.left - 1, 8, p.width + 3, 10, p.savedScreen);
    store::StoreMemFree(tui.pool, p.savedScreen);
    p.savedScreen = nullptr;
    p.open = false;
    if (tui.events.mouseInUse && p.pointerWasShown) MouseShowCursor(tui);
}

}  // namespace tui
