// The command language of the console DDE client, and how it shows data.
// Window-free: parsed and formatted here, carried out in main.cpp.
//
// One command a line (or a command-line argument):
//   execute TEXT        execute TEXT (sent with its NUL)
//   request ITEM        request ITEM in the current format
//   poke ITEM TEXT      poke TEXT (with its NUL) to ITEM
//   pokehex ITEM HEX    poke raw bytes given as hex digits (blanks allowed)
//   advise ITEM         start a hot advise link on ITEM
//   unadvise ITEM       end it
//   wait N              dispatch messages until N advised data have come that
//                       no earlier wait counted
//   format NAME         "text" (CF_TEXT, the default) or a registered format
//   topic NAME          end the conversation and open one on topic NAME
//   quit                end
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ddeclient {

enum class Verb { kNone, kExecute, kRequest, kPoke, kPokeHex, kAdvise, kUnadvise, kWait, kFormat, kTopic, kQuit };

struct Command {
    Verb verb = Verb::kNone;
    std::string item;               // item, format name or topic
    std::vector<uint8_t> data;      // execute and poke data (texts carry their NUL)
    int count = 0;                  // wait
};

// Parses one line. Returns false with a message in *error for a bad line;
// a blank or comment line gives Verb::kNone.
bool ParseCommand(std::string_view line, Command* out, std::string* error);

// Data as text: printable characters as they are, \0 \t \r \n \\ and \xHH
// for the rest.
std::string EscapeText(const uint8_t* data, size_t size);
// Data as hex lines of 16 bytes: "0000  41 42 ..." each ending in '\n'.
std::string HexLines(const uint8_t* data, size_t size);

}  // namespace ddeclient
