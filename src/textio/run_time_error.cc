/*
 * Turns a failure into what can be shown for it: a 16-bit number computed from the raising file's
 * name, and a German message chosen by the code.
 */
#include "textio/run_time_error.h"

#include <string_view>

namespace darvelo {

// The hash runs over the file name as the build recorded it, so another path gives another number.
// A file named "a" gives 11339 * 31 + 97 = 351606, which modulo 65536 is 23926.
std::uint16_t RunTimeError::moduleAddress() const {
  std::uint16_t hash = 0x2C4B;
  for (char c : std::string_view(site_.file_name())) {
    hash = static_cast<std::uint16_t>(hash * 31 + static_cast<unsigned char>(c));
  }
  return hash;
}

std::string errorMessage(int code) {
  switch (code) {
    case 5: return "Unzul\x84ssiger Funktionsaufruf";
    // Split because a hex escape takes in every hex digit after it: unsplit, the b would join the
    // 9A.
    case 6: return "\x9A" "berlauf";
    case 7: return "Speicherkapazit\x84t reicht nicht aus";
    case 9: return "Index au\xE1" "erhalb des Bereichs";
    case 11: return "Division durch Null";
    case 13: return "Unvertr\x84gliche Datentypen";
    case 14: return "Platz f\x81r Zeichenkette nicht ausreichend";
    case 24: return "Laufzeitfehler am Ger\x84t";
    case 25: return "Ger\x84tefehler";
    case 27: return "Papier zu Ende";
    case 52: return "Falscher Dateiname oder Dateinummer";
    case 53: return "Datei nicht gefunden";
    case 54: return "Falscher Dateimodus";
    case 55: return "Datei bereits ge\x94" "ffnet";
    case 57: return "Ger\x84te-E/A-Fehler";
    case 61: return "Diskette/Festplatte voll";
    case 62: return "Eingabe nach Dateiende";
    case 67: return "Zu viele Dateien";
    case 68: return "Ger\x84t nicht verf\x81gbar";
    case 70: return "Zugriff nicht gestattet";
    case 71: return "Diskette nicht bereit";
    case 72: return "Datentr\x84gerfehler";
    case 75: return "Pfad-/Datei-Zugriffsfehler";
    case 76: return "Pfad nicht gefunden";
    default: return "Fehler kann nicht ausgegeben werden";
  }
}

}  // namespace darvelo
