// Recording: every module of the catalogue connected for its events, each
// event a function line before the current line of the active macro window.
#include <algorithm>
#include <memory>

#include "common/talk.h"
#include "macro/engine/catalogue.h"
#include "macro/edit/logic/lineedit.h"
#include "macro/engine/code.h"
#include "macro/frame/codeview.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/run/context.h"
#include "macro/run/run.h"

namespace zmacro {

namespace {

// Null when the frame has no state or no run context; the callers then do nothing and return 0.
MacRunContext* ContextOf(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s ? s->run.get() : nullptr;
}

}  // namespace

// Returns 1 when recording began. It needs an idle run and a window with a document, though the
// events later go to whichever macro window is active.
int MacRecordStart(HWND frame, HWND window) {
    MacRunContext* c = ContextOf(frame);
    MacroWindowState* ws = GetMacroWindowState(window);
    if (!c || !ws || !ws->document || c->state.mode != kRunIdle) return 0;
    const MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    for (uint16_t n = cat.next_module(0, &m); n; n = cat.next_module(n, &m)) MacRecordConnect(*c, n);
    // Set after the connecting, so an event handled before this point is dropped by
    // MacRecordEvent.
    c->state.mode = kRunRecording;
    MacFrameSetRunState(frame, c->state.mode, c->state.paused);
    return 1;
}

int MacRecordStop(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c || c->state.mode != kRunRecording) return 0;
    // Goes idle before the conversations are closed, so events that arrive while they end are no
    // longer recorded.
    c->state.mode = kRunIdle;
    MacFrameSetRunState(frame, c->state.mode, c->state.paused);
    const MacroCatalogue& cat = Program().catalogue;
    CatModule m;
    for (uint16_t n = cat.next_module(0, &m); n; n = cat.next_module(n, &m)) MacRecordDisconnect(*c, n);
    return 1;
}

// Returns 1 when the event became a line, and 0 when it was ignored or could not be written.
LONG MacRecordEvent(HWND frame, CVNDDECONV conv, std::span<const uint8_t> event) {
    MacRunContext* c = ContextOf(frame);
    if (!c || c->state.mode != kRunRecording) return 0;
    const uint16_t module = MacRecordModuleOf(conv);
    HWND w = MacFrameActiveWindow(frame);
    MacroWindowState* ws = GetMacroWindowState(w);
    if (module == 0 || !ws || !ws->document || ws->readOnly) return 0;
    MacroDocument& doc = *ws->document;
    const std::optional<std::vector<uint8_t>> line = MacRecordEventLine(doc, Program().catalogue, module, event);
    if (!line) return 0;
    // Before the current line, which moves one down with its labels.
    const int at = doc.current_line;
    auto work = std::make_unique<MacWorkLine>();
    // The copy checks no size of its own: the line is at most kMacMaxBody plus 4 header bytes, as
    // MacRecordEventLine refuses longer bodies.
    std::copy(line->begin(), line->end(), work->bytes);
    MacCodeLineAddRefs(doc, work->bytes);
    if (!MacEditPutLine(doc, at, *work)) return 0;
    Program().untouched = false;
    // Repaints from the insertion point down, as the lines below it have moved.
    MacViewRepaintFrom(w, at);
    MacViewUpdateScroll(w);
    return 1;
}

}  // namespace zmacro
