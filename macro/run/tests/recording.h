// A recording on a macro-manager frame in the test's process, with another
// program: its module joined, the lines recorded, the macro saved through
// the scripted save dialogs.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "macro/engine/catalogue.h"
#include "macro/frame/frame.h"
#include "macro/frame/macrowindow.h"
#include "macro/frame/resource.h"
#include "macro/run/run.h"
#include "testsupport/testsupport.h"

namespace zmacro::recordingtest {

// Waits, dispatching this frame's messages, until the module's event
// conversation stands.
inline bool Joined(uint16_t module) {
    return testsupport::WaitFor(
        [&] {
            CatModule m;
            return Program().catalogue.module(module, &m) && m.conversations[kConvEvent] != 0;
        },
        60000);
}

// Waits, dispatching this frame's messages, for the active macro to reach n lines.
inline bool RecordedLines(HWND frame, size_t n) {
    return testsupport::WaitFor([&] { return MacWindowDocument(MacFrameActiveWindow(frame))->line_count() >= n; },
                                60000);
}

// Saves the active macro as `path` (.MAC added) with its description;
// true when both dialogs came.
inline bool SaveRecording(HWND frame, const std::string& path, const std::string& description) {
    constexpr int kSelName = 1100, kSelNewDescription = 1108;
    testsupport::DialogDriver driver;
    driver.Expect("Save macro file as", [&](testsupport::DialogControl& d) {
        d.SetText(kSelName, path);
        d.SetText(kSelNewDescription, description);
        d.Click(IDOK);
    });
    driver.Expect("Macro information", [](testsupport::DialogControl& d) { d.Click(IDOK); });
    SendMessageA(frame, WM_COMMAND, CMD_FILE_SAVE, 0);
    return driver.PendingScripts() == 0u;
}

}  // namespace zmacro::recordingtest
