#include "run/failure_stop.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <source_location>
#include <string>
#include <vector>

namespace darvelo {
namespace {

// Every row of the message table in code page 437; codes without a row of their own
// get the text of row 255.
TEST(FailureReport, MessageOfEveryCode) {
  const struct {
    int code;
    std::string_view message;
  } cases[] = {
      {5, "Unzul\x84ssiger Funktionsaufruf"},
      {6,
       "\x9A"
       "berlauf"},
      {7, "Speicherkapazit\x84t reicht nicht aus"},
      {9,
       "Index au\xE1"
       "erhalb des Bereichs"},
      {11, "Division durch Null"},
      {13, "Unvertr\x84gliche Datentypen"},
      {14, "Platz f\x81r Zeichenkette nicht ausreichend"},
      {24, "Laufzeitfehler am Ger\x84t"},
      {25, "Ger\x84tefehler"},
      {27, "Papier zu Ende"},
      {52, "Falscher Dateiname oder Dateinummer"},
      {53, "Datei nicht gefunden"},
      {54, "Falscher Dateimodus"},
      {55,
       "Datei bereits ge\x94"
       "ffnet"},
      {57, "Ger\x84te-E/A-Fehler"},
      {61, "Diskette/Festplatte voll"},
      {62, "Eingabe nach Dateiende"},
      {67, "Zu viele Dateien"},
      {68, "Ger\x84t nicht verf\x81gbar"},
      {70, "Zugriff nicht gestattet"},
      {71, "Diskette nicht bereit"},
      {72, "Datentr\x84gerfehler"},
      {75, "Pfad-/Datei-Zugriffsfehler"},
      {76, "Pfad nicht gefunden"},
      {255, "Fehler kann nicht ausgegeben werden"},
      {1, "Fehler kann nicht ausgegeben werden"},
      {100, "Fehler kann nicht ausgegeben werden"},
      {254, "Fehler kann nicht ausgegeben werden"},
  };
  for (const auto& c : cases) EXPECT_EQ(errorMessage(ErrorCode{c.code}), c.message) << c.code;
}

// The location's first half hashes the raising file's name; a name with the build's
// folder in it would make the same sources report other locations elsewhere.
TEST(FailureReport, RaiseSitesNameTheirFileRelativeToTheTree) {
  EXPECT_EQ(std::string_view(std::source_location::current().file_name()),
            "tests/failure_stop_test.cc");
}

bool isLocation(std::string_view text) {
  if (text.size() != 9) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    const char c = text[k];
    const bool fits = k == 4 ? c == ':' : (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    if (!fits) return false;
  }
  return true;
}

// The reports with each location, two groups of four upper-case hexadecimal digits
// around a colon, replaced by marks.
std::string withoutLocations(std::string reports) {
  constexpr std::string_view before = "an Adresse ";
  for (std::size_t at = reports.find(before); at != std::string::npos;
       at = reports.find(before, at + 1)) {
    const std::size_t location = at + before.size();
    if (isLocation(std::string_view(reports).substr(location, 9))) {
      reports.replace(location, 9, "XXXX:XXXX");
    }
  }
  return reports;
}

std::string maskedReport(std::string_view message) {
  return "\r\n" + std::string(message) +
         " in Zeile Keine Zeilennummer in Modul DARVELO  an Adresse XXXX:XXXX\r\n";
}

// An empty line, then the message and the location: "DARVELO" and "an" two blanks
// apart; the location tells the raise sites apart.
TEST(FailureReport, ReportLineAndItsLocation) {
  const RunTimeError first(ErrorCode::fileNotFound);
  const RunTimeError second(ErrorCode::fileNotFound);
  EXPECT_EQ(withoutLocations(failureReport(first)), maskedReport("Datei nicht gefunden"))
      << failureReport(first);
  EXPECT_NE(failureReport(first), failureReport(second));
}

// The steps of a run and of its closing, each guarded as the run guards them: every
// failure is reported at once, the first one decides the exit status and is the one
// kept for the run's description, a break gives 130, memory that runs out 14. The
// console is not interactive here, so no key prompt follows.
TEST(FailureStop, FirstFailureDecidesTheExitStatus) {
  constexpr int passes = -1, memoryRunsOut = -2;
  const std::string report53 = maskedReport("Datei nicht gefunden");
  const std::string report61 = maskedReport("Diskette/Festplatte voll");
  const std::string report14 = maskedReport("Platz f\x81r Zeichenkette nicht ausreichend");
  const struct {
    std::vector<int> steps;  // the code each step raises, or passes
    int exitStatus;
    std::string console;
  } cases[] = {
      {{}, 0, ""},
      {{passes, passes}, 0, ""},
      {{53}, 53, report53},
      {{passes, 61}, 61, report61},
      {{53, 61, passes}, 53, report53 + report61},
      {{number(ErrorCode::breakRequest), 61}, breakExitStatus, "*Unterbrochen*" + report61},
      {{memoryRunsOut, 61}, 14, report14 + report61},
  };
  for (const auto& c : cases) {
    ::testing::internal::CaptureStdout();
    int exitStatus;
    std::optional<FailureDescription> first;
    {
      Console console;
      const RunContext context;
      FailureStop stop(console, context);
      for (const int code : c.steps) {
        stop.guard([code] {
          if (code == memoryRunsOut) throw std::bad_alloc();
          if (code != passes) throw RunTimeError(ErrorCode{code});
        });
      }
      exitStatus = stop.finish();
      if (stop.firstFailure()) first = *stop.firstFailure();
    }
    ASSERT_EQ(first.has_value(), exitStatus != 0) << ::testing::PrintToString(c.steps);
    if (first) {
      EXPECT_EQ(first->isBreak, exitStatus == breakExitStatus);
      EXPECT_EQ(first->code, first->isBreak ? 0 : exitStatus);
    }
    EXPECT_EQ(withoutLocations(::testing::internal::GetCapturedStdout()), c.console)
        << ::testing::PrintToString(c.steps);
    EXPECT_EQ(exitStatus, c.exitStatus) << ::testing::PrintToString(c.steps);
  }
}

}  // namespace
}  // namespace darvelo
