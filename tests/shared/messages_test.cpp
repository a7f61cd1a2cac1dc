// Layout of message texts and captions before the box shows them.
#include "messages.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LayoutCase {
  const char* text;
  const char* shown;
};

TEST(MessageBoxText, LaysOutBarsAndTrailingSpaces) {
  const LayoutCase cases[] = {
      {"", ""},
      {"   ", ""},
      {"Geen barcodes in de scanner.", "Geen barcodes in de scanner."},
      {"een|twee", "een\r\ntwee"},
      {"een||twee", "een\r\n\r\ntwee"},                  // empty line between
      {"|begin", "\r\nbegin"},
      {"eind|", "eind\r\n"},
      {"eind|   ", "eind\r\n"},                          // spaces cut before the bar turns
      {"a  |  b  ", "a  \r\n  b"},                       // inner spaces stay
      {"  voor", "  voor"},                              // leading spaces stay
      {"Tom & Jerry && co", "Tom & Jerry && co"},        // no mnemonic handling
      {"tab\t", "tab\t"},                                // only 0x20 is trimmed
      {"regel\r\nnog", "regel\r\nnog"},                  // existing breaks untouched
      {"|||", "\r\n\r\n\r\n"},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(MessageBoxText(c.text), c.shown) << "text: \"" << c.text << "\"";
  }
}

TEST(MessageBoxText, KeepsFieldSpacesOfTheQuantityMessage) {
  // An article of 13 characters in its 15-character field keeps two spaces
  // before " aantal: ", while the padding at the very end disappears.
  std::string text =
      "Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 stuks gezet.|Barcode artikel: "
      "8712345678906   aantal: 99999      ";
  EXPECT_EQ(MessageBoxText(text),
            "Er is een aantal ingegeven groter dan 99.999 stuks. Het aantal wordt op 99.999 "
            "stuks gezet.\r\nBarcode artikel: 8712345678906   aantal: 99999");
}

TEST(MessageBoxText, KeepsZeroBytesAndLongTexts) {
  std::string text("a\0b|", 4);
  EXPECT_EQ(MessageBoxText(text), std::string("a\0b\r\n", 5));
  std::string longText(5000, 'x');
  longText += "|y";
  std::string shown = MessageBoxText(longText);
  EXPECT_EQ(shown.size(), 5003u);
  EXPECT_EQ(shown.substr(4998), "xx\r\ny");
}

TEST(MessageBoxCaption, RemovesOnlyTrailingSpaces) {
  const LayoutCase cases[] = {
      {"1-knop scanner", "1-knop scanner"},
      {"Uitlezen DC   ", "Uitlezen DC"},
      {"  a|b & c ", "  a|b & c"},  // a caption has no line breaks
      {"    ", ""},
  };
  for (const LayoutCase& c : cases) {
    EXPECT_EQ(MessageBoxCaption(c.text), c.shown) << "caption: \"" << c.text << "\"";
  }
}

}  // namespace
