/*
 * Supplies two facts about a run-time error: a short hash of the source file that raised it, and
 * the German message for its code.
 */
#include "failure/run_time_error.h"

#include <string_view>

namespace darvelo {

std::uint16_t RunTimeError::fileHash() const {
  std::uint16_t hash = 0x2C4B;
  for (char c : std::string_view(site_.file_name())) {
    // The product is cut to 16 bits at each step; the cast keeps bytes above 127 from counting as
    // negative where char is signed. The result depends on the path as the compiler spells it.
    hash = static_cast<std::uint16_t>(hash * 31 + static_cast<unsigned char>(c));
  }
  return hash;
}

// Umlauts and sharp s are single bytes of the DOS code pages, not UTF-8. A code with no case, such
// as breakRequest, gets the default text.
std::string errorMessage(ErrorCode code) {
  using enum ErrorCode;
  switch (code) {
    case invalidFunctionCall: return "Unzul\x84ssiger Funktionsaufruf";
    case overflow:
      // The literal is split because a hex escape swallows all hex digits after it, here the "be".
      return "\x9A"
             "berlauf";
    case outOfMemory: return "Speicherkapazit\x84t reicht nicht aus";
    case indexOutOfRange:
      return "Index au\xE1"
             "erhalb des Bereichs";
    case divisionByZero: return "Division durch Null";
    case incompatibleTypes: return "Unvertr\x84gliche Datentypen";
    case outOfTextSpace: return "Platz f\x81r Zeichenkette nicht ausreichend";
    case deviceRunTimeError: return "Laufzeitfehler am Ger\x84t";
    case deviceError: return "Ger\x84tefehler";
    case outOfPaper: return "Papier zu Ende";
    case badFileNameOrNumber: return "Falscher Dateiname oder Dateinummer";
    case fileNotFound: return "Datei nicht gefunden";
    case badFileMode: return "Falscher Dateimodus";
    case fileAlreadyOpen:
      return "Datei bereits ge\x94"
             "ffnet";
    case deviceIoError: return "Ger\x84te-E/A-Fehler";
    case diskFull: return "Diskette/Festplatte voll";
    case inputPastEnd: return "Eingabe nach Dateiende";
    case tooManyFiles: return "Zu viele Dateien";
    case deviceUnavailable: return "Ger\x84t nicht verf\x81gbar";
    case accessDenied: return "Zugriff nicht gestattet";
    case diskNotReady: return "Diskette nicht bereit";
    case mediumError: return "Datentr\x84gerfehler";
    case pathFileAccessError: return "Pfad-/Datei-Zugriffsfehler";
    case pathNotFound: return "Pfad nicht gefunden";
    default: return "Fehler kann nicht ausgegeben werden";
  }
}

}  // namespace darvelo
