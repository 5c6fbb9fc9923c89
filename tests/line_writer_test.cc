#include "console/line_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/work_files.h"
#include "test_support.h"

namespace darvelo {
namespace {

// One item of a line: a text, or a number item when `number` is set.
struct Item {
  std::string text;
  ItemEnding ending;
  bool number = false;
  double value = 0;
};

Item text(std::string t, ItemEnding ending) { return {std::move(t), ending}; }
Item number(double value, ItemEnding ending) { return {"", ending, true, value}; }

constexpr ItemEnding stay = ItemEnding::stayOnLine;
constexpr ItemEnding end = ItemEnding::endLine;

class LineWriterTest : public test::ScratchDirectory {
 protected:
  // The bytes the items give on the console, and in a file.
  std::pair<std::string, std::string> written(const std::vector<Item>& items) {
    ::testing::internal::CaptureStdout();
    {
      Console console;
      ChannelTable channels;
      LineWriter writer(console, channels);
      channels.openOutput(reportChannel, "DARVELO.OUT");
      for (const int target : {consoleTarget, reportChannel}) {
        for (const Item& item : items) {
          if (item.number)
            writer.writeNumber(target, item.value, item.ending);
          else
            writer.writeText(target, item.text, item.ending);
        }
      }
      channels.closeChannel(reportChannel);
    }
    const std::string console = ::testing::internal::GetCapturedStdout();
    return {console, test::readFile("DARVELO.OUT")};
  }
};

// On the console each CR or LF byte of a text is a line end, and an item that does
// not fit the room left on a started line of 80 columns begins a new one; a file gets
// the bytes as they are.
TEST_F(LineWriterTest, ConsoleRulesAndFileBytes) {
  const std::string x77(77, 'x'), x78(78, 'x'), x79(79, 'x'), x100(100, 'x');
  const struct {
    std::vector<Item> items;
    std::string console, file;
  } cases[] = {
      {{text("", end)}, "\r\n", "\r\n"},
      {{text("Heads:", stay), number(3, end)}, "Heads: 3 \r\n", "Heads: 3 \r\n"},
      {{number(0, stay), text("Analog(s).", end)}, " 0 Analog(s).\r\n", " 0 Analog(s).\r\n"},
      {{text("a\nb\rc", end)}, "a\r\nb\r\nc\r\n", "a\nb\rc\r\n"},
      {{text("a\r\nb", end)}, "a\r\n\r\nb\r\n", "a\r\nb\r\n"},
      {{text(x79, stay), text("y", end)}, x79 + "y\r\n", x79 + "y\r\n"},
      {{text(x79, stay), text("yz", end)}, x79 + "\r\nyz\r\n", x79 + "yz\r\n"},
      {{text(x77, stay), number(12, end)}, x77 + "\r\n 12 \r\n", x77 + " 12 \r\n"},
      {{text(x100, end), text("y", end)}, x100 + "\r\ny\r\n", x100 + "\r\ny\r\n"},
      {{text("y", stay), text(x100, end)}, "y\r\n" + x100 + "\r\n", "y" + x100 + "\r\n"},
      // The column after a line end inside a text counts from that line end.
      {{text("ab\ncd", stay), text(x78, end)}, "ab\r\ncd" + x78 + "\r\n", "ab\ncd" + x78 + "\r\n"},
      {{text("ab\ncd", stay), text(x79, end)},
       "ab\r\ncd\r\n" + x79 + "\r\n",
       "ab\ncd" + x79 + "\r\n"},
  };
  for (const auto& c : cases) {
    const auto [console, file] = written(c.items);
    EXPECT_EQ(console, c.console) << ::testing::PrintToString(c.console);
    EXPECT_EQ(file, c.file) << ::testing::PrintToString(c.file);
  }
}

}  // namespace
}  // namespace darvelo
