// The File commands on a macro window (New, Open, the recent files, open by
// name, Save, Save as, Description), the unsaved prompt, the macro password
// check, the INFO dialog and the macro file type with its handlers that the
// file dialogs of CVNFILE call.
#pragma once

#include <windows.h>

#include <string>

#include "macro/engine/document.h"
#include "platform/cvnfile.h"

namespace zmacro {

// The folder of macro files (profile key sFilesPath), read afresh each time.
std::string MacFilesPath();

// The file name, or "<Untitled>".
std::string MacFileTitle(const MacroDocument& doc);

int MacFileNew(HWND w);
int MacFileOpen(HWND w);
void MacFileOpenRecent(HWND w, int slot);
// Loads a named macro into w; a name that is not found as given is looked
// for in the sFilesPath folder too (the document then keeps that path). A
// protected macro opened without its password (or without asking) opens
// read-only. The recent-file list stays as it is.
int MacFileOpenByName(HWND w, const char* name, bool askPassword);
int MacFileSave(HWND w);
int MacFileSaveAs(HWND w);
// 1 when the caller may go on (saved, not modified, or saving declined), 0
// when the user cancelled or the save failed.
int MacFileAskSave(HWND w);
int MacFileSaveIfModified(HWND w);
int MacFileDescription(HWND w);
// The INFO dialog on a document's description, help line and password; the
// description field starts with `description` when one is given. 1 when
// confirmed (the texts are then the document's), 0 when cancelled or when
// the dialog could not be shown.
int MacInfoDialog(HWND owner, MacroDocument& doc, const char* description = nullptr);
int MacPasswordCheck(HWND owner, const MacroDocument& doc, bool ask);

// The macro file type for a file dialog: taken before the dialog, given
// back after it.
const FileTypeHandlers* MacFileTypeAcquire();
void MacFileTypeRelease();

}  // namespace zmacro

// The handlers the file dialogs call.
extern "C" {
BOOL CALLBACK MACVALID(const char* file);
// At most 40 characters and the NUL go into text.
BOOL CALLBACK MACDESCRIPTION(const char* file, char* text);
BOOL CALLBACK MACINFO(const char* file);
BOOL CALLBACK MACCREATE(const char* file);
BOOL CALLBACK MACDELETE(const char* file);
BOOL CALLBACK MACRENAME(const char* file);
}
