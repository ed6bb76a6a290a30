// The Run commands and the run of one macro window.
#include "macro/run/run.h"

#include <cstdio>

#include "common/textload.h"
#include "macro/engine/env.h"
#include "macro/frame/codeview.h"
#include "macro/frame/filecmds.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/program.h"
#include "macro/frame/statuswindow.h"
#include "macro/frame/toolwindow.h"
#include "macro/run/context.h"
#include "macro/run/desktop.h"
#include "macro/run/logic/runserver.h"
#include "macro/run/runres.h"
#include "platform/cvnmsg.h"

namespace zmacro {

namespace {

// Null when the frame has no state or no context; each caller in this file tests for that before
// using it.
MacRunContext* ContextOf(HWND frame) {
    FrameState* s = GetFrameState(frame);
    return s ? s->run.get() : nullptr;
}

// The tool windows follow the run state.
void Refresh(MacRunContext& c) {
    MacFrameSetRunState(c.frame, c.state.mode, c.state.paused);
}

void ShowResults(MacRunContext& c) {
    // The text resource is itself the printf format, so its wording may change but it must keep
    // four integer places in this order: error, cancel, yes, no.
    const char* format = TextLoad(IDS_RUN_RESULTS);
    char text[96];
    std::snprintf(text, sizeof text, format && *format ? format : "[Error]=%d  [Cancel]=%d  [Yes]=%d  [No]=%d",
                  c.state.error ? 1 : 0, c.state.cancel ? 1 : 0, c.state.yes ? 1 : 0, c.state.no ? 1 : 0);
    MacStatusSetText(c.frame, text);
}

// The open macro window whose file name is `name` (any case), from the top.
HWND FindByName(HWND frame, const std::string& name) {
    for (HWND w = MacWindowFirst(frame, nullptr); w; w = MacWindowNext(frame, nullptr)) {
        MacroDocument* doc = MacWindowDocument(w);
        if (doc && !doc->file_name.empty() && MacCompareNoCase(doc->file_name.c_str(), name.c_str()) == 0) return w;
        if (doc && !doc->file_name.empty()) {
            // A name given without the folder or the extension.
            std::string file = doc->file_name;
            // For a file_name of "C:\MACROS\DAILY.MAC" this leaves "DAILY.MAC" and the step below
            // "DAILY", so the full path, the file name or the bare name all find the window.
            const size_t slash = file.find_last_of("\\/:");
            if (slash != std::string::npos) file = file.substr(slash + 1);
            const size_t dot = file.find_last_of('.');
            const std::string bare = dot == std::string::npos ? file : file.substr(0, dot);
            if (MacCompareNoCase(file.c_str(), name.c_str()) == 0 || MacCompareNoCase(bare.c_str(), name.c_str()) == 0)
                return w;
        }
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<MacRunContext> MacRunCreateContext(HWND frame) {
    return std::make_shared<MacRunContext>(frame);
}

int MacRunPlay(HWND frame, HWND window) {
    MacRunContext* c = ContextOf(frame);
    MacroWindowState* ws = GetMacroWindowState(window);
    if (!c || !ws || !ws->document) return 0;
    // A step returns at once: the paused run is still inside the MacRunLoop of an earlier call,
    // and a second loop must not be started on top of it.
    switch (MacRunPlayDecision(c->state)) {
    case MacPlayStart::kStep: return 1;
    case MacPlayStart::kRefused: return 0;
    case MacPlayStart::kStart: break;
    }
    MacroProgram& p = Program();
    MacroDocument& doc = *ws->document;
    // env.server is shared by the whole program, so the value found here is put back once the run
    // is over.
    MacroServer* former = p.env.server;
    if (!MacRunBegin(c->state, doc)) {
        Refresh(*c);
        return 0;
    }
    // On failure MacRunSetUpModules has already disconnected what it opened, so only MacRunBegin
    // has to be undone. env.server is not yet changed at this point.
    if (!MacRunSetUpModules(frame, doc)) {
        MacRunEnd(c->state, doc);
        Refresh(*c);
        return 0;
    }
    p.env.server = &c->server;
    // The callback holds a plain pointer to the context and is therefore cleared again after the
    // run.
    c->server.results_changed = [c] { ShowResults(*c); };
    // MacRunRefuses compares against this window, so it has to be set before the loop lets other
    // commands in.
    c->window = window;
    c->pump.set_window(window);
    MacViewRepaintFrom(window, 0);   // line 0 current, no selection
    MacViewUpdateScroll(window);
    MacViewKeepVisible(window);
    Refresh(*c);
    if (p.remoteOn) MacToolShowRemote(frame, true);

    // Does not return until the run is over. All that follows is clean-up, needed whatever the
    // result is.
    const int result = MacRunLoop(c->state, doc, c->pump);

    MacToolShowRemote(frame, false);
    c->host.progress_close();
    // The modules are disconnected while env.server still points to this run's server; the former
    // one returns only afterwards.
    MacRunTearDownModules(frame, doc);
    MacRunEnd(c->state, doc);
    p.env.server = former;
    c->server.results_changed = nullptr;
    c->window = nullptr;
    c->pump.set_window(nullptr);
    Refresh(*c);
    // The window may have been destroyed during the run, so its handle is tested before it is used
    // again.
    if (IsWindow(window)) MacViewRepaintFrom(window, 0);
    c->pump.repost_quit();
    return result;
}

void MacRunStopCommand(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return;
    // The overload on the state knows nothing of windows; a recording is ended here because
    // MacRecordStop needs the frame.
    if (MacRunStopCommand(c->state) == kRunRecording) MacRecordStop(frame);
    Refresh(*c);
}

void MacRunPauseCommand(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return;
    if (MacRunPauseCommand(c->state)) Refresh(*c);
}

namespace {

// A "play" or "record" request: kept and carried out from the frame's
// message; refused with a beep unless idle.
int Request(HWND frame, const char* text, UINT message) {
    MacRunContext* c = ContextOf(frame);
    if (!c || !text) return 0;
    if (c->state.mode != kRunIdle) {
        CVNREFUSEDKEY();
        // A refused request still answers 1; 0 is kept for a missing context or text.
        return 1;
    }
    c->request = text;
    // Leaving idle before the message is posted makes a second request fail the test above, so
    // c->request cannot be overwritten before the frame has read it.
    c->state.mode = kRunPending;
    Refresh(*c);
    // Posted, not sent: the DDE callback that asked gets its answer at once instead of waiting for
    // a whole run.
    PostMessageA(frame, message, 0, 0);
    return 1;
}

}  // namespace

int MacRunRequestPlay(HWND frame, const char* text) { return Request(frame, text, kFrameRunPlay); }
int MacRunRequestRecord(HWND frame, const char* text) { return Request(frame, text, kFrameRunRecord); }

int MacRunRequestStop(HWND frame, const char* text) {
    MacRunContext* c = ContextOf(frame);
    if (!c || !text) return 0;
    if (c->state.mode != kRunPlaying && c->state.mode != kRunRecording) {
        CVNREFUSEDKEY();
        return 1;
    }
    // Unlike a play request, the mode stays as it is, because MacRunStopRequested chooses by it
    // what to stop. A request still pending cannot be stopped this way.
    c->request = text;
    PostMessageA(frame, kFrameRunStop, 0, 0);
    return 1;
}

int MacRunStartRequested(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return 0;
    // Reset before anything can fail, so that the early returns below leave the frame idle and
    // open to new requests.
    c->state.mode = kRunIdle;
    Refresh(*c);
    std::string name;
    int toolbar = 0;
    // For example "DAILY.MAC", a tab and "3" give that name and tool-bar number 3.
    MacRunSplitRequest(c->request, &name, &toolbar);
    c->request.clear();
    HWND w = FindByName(frame, name);
    bool opened = false;
    if (w) {
        // A macro already open is played as it stands in its window, unsaved edits included; it is
        // not read again from disk.
        MacViewSetCurrent(w, 0);
    } else {
        w = MacWindowOpen(frame, true);
        if (!w) return 0;
        opened = true;
        if (!MacFileOpenByName(w, name.c_str(), false)) {
            MacroDocument* doc = MacWindowDocument(w);
            if (doc) doc->modified = false;
            MacWindowClose(w);
            return 0;
        }
    }
    if (MacroWindowState* ws = GetMacroWindowState(w)) ws->toolbarNumber = toolbar;
    c->state.toolbar = toolbar;
    const int result = MacRunPlay(frame, w);
    // Only a window opened for this request is closed; one the user had open stays. The run itself
    // may have closed it, hence IsWindow.
    if (opened && Program().closeAfterRun && IsWindow(w)) {
        if (MacroDocument* doc = MacWindowDocument(w)) doc->modified = false;
        MacWindowClose(w);
    }
    return result;
}

void MacRunRecordRequested(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return;
    c->request.clear();
    // MacRecordStart answers 0 unless the mode is idle, so pending has to be cleared first.
    c->state.mode = kRunIdle;
    Refresh(*c);
    HWND w = MacWindowOpen(frame, true);
    if (w) MacRecordStart(frame, w);
}

void MacRunStopRequested(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    if (!c) return;
    c->request.clear();
    // The mode is tested again because the run may have ended between the request and this
    // message; then nothing is stopped.
    if (c->state.mode == kRunPlaying) MacRunStopCommand(c->state);
    if (c->state.mode == kRunRecording) {
        // A recording stopped from another program is saved when changed.
        MacRecordStop(frame);
        if (HWND w = MacFrameActiveWindow(frame)) MacFileSaveIfModified(w);
    }
    Refresh(*c);
}

bool MacRunPlaying(HWND frame) {
    MacRunContext* c = ContextOf(frame);
    // Pause is a separate flag beside the mode, so a paused macro still counts as playing.
    return c && c->state.mode == kRunPlaying;
}

bool MacRunRefuses(HWND frame, HWND window) {
    MacRunContext* c = ContextOf(frame);
    if (!c || c->state.mode != kRunPlaying || (window && window != c->window)) return false;
    CVNREFUSEDKEY();
    return true;
}

bool MacRunRefusesCommand(HWND frame, UINT id, HWND window) {
    // The first test relies on the Insert commands having consecutive ids; a new one must lie
    // between these two bounds to be covered.
    const bool edits = (id >= CMD_INSERT_FUNCTION && id <= CMD_INSERT_PAUSE) || id == CMD_EDIT_CUT ||
                       id == CMD_EDIT_COPY || id == CMD_EDIT_PASTE || id == CMD_EDIT_VARIABLES ||
                       id == CMD_EDIT_AMEND || id == CMD_EDIT_DELETE || id == CMD_LABEL_PLACE ||
                       id == CMD_LABEL_RENAME || id == CMD_LABEL_DELETE || id == CMD_LABEL_UP ||
                       id == CMD_LABEL_DOWN || id == CMD_FILE_READBLOCK || id == CMD_FILE_DESCRIPTION ||
                       id == CMD_WINDOW_CLOSE;
    // Commands outside the list never reach MacRunRefuses, which would beep for them.
    return edits && MacRunRefuses(frame, window);
}

}  // namespace zmacro
