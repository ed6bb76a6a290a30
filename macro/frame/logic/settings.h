// The macro manager's settings in the profile section "Macro Manager" and
// the rules that apply them at start.
//
//   key                       default  meaning                               written at exit
//   iIsZoomed                 1        frame maximized at start              yes
//   iXpos, iYpos              -1       restored position (both or neither)   yes
//   iWidth, iHeight           -1       restored size (both or neither)       yes
//   iXposRemote, iYposRemote  -1       floating tool window (either -1: the  yes
//                                      bottom right corner of the screen)
//   fRemoteOn                 1        show the floating tool window in runs no
//   fCloseAfterRun            1        close a requested macro after its run no
//   sFontName                 "HELV"   face of the code fonts (31 characters) no
//   nFontSize                 10       height of the code fonts              no
//   sFilesPath                ""       folder of macro files (80 characters) no
//   sLastOpen1 .. sLastOpen4  ""       the recent-file list                  yes
#pragma once

#include <string>
#include <string_view>

namespace zmacro {

inline constexpr char kMacSection[] = "Macro Manager";
inline constexpr char kMacDefaultFont[] = "HELV";
constexpr int kMacDefaultFontSize = 10;
constexpr size_t kMacFontFaceMax = 31;
constexpr size_t kMacFilesPathMax = 80;

struct MacPlacement {
    int zoomed = 1;
    int x = -1, y = -1;
    int width = -1, height = -1;
    bool moves() const { return x != -1 && y != -1; }
    bool sizes() const { return width != -1 && height != -1; }
};

// The show command of the frame at start: a start minimized without
// activation stays so; otherwise maximized when zoomed, else as asked.
constexpr int kShowMaximized = 3;        // SW_SHOWMAXIMIZED
constexpr int kShowMinNoActive = 7;      // SW_SHOWMINNOACTIVE
inline int MacPlacementShow(int show, int zoomed) {
    if (show == kShowMinNoActive) return show;
    return zoomed ? kShowMaximized : show;
}

// The face of the code fonts from the profile's text.
inline std::string MacFontFace(std::string_view value) { return std::string(value.substr(0, kMacFontFaceMax)); }

}  // namespace zmacro
