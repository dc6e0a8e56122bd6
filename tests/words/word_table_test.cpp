/*
 * Checks the word table against fixed counts, sample rows and the limits of the screen layout. The
 * fixture fills a fresh table before each test, so no test depends on another. The loops start at
 * row 1 because row 0 is blank.
 */
#include "words/word_table.h"

#include <gtest/gtest.h>

#include <set>

namespace knoopspel {
namespace {

class WordTableTest : public ::testing::Test {
 protected:
  void SetUp() override { LoadWords(table_); }
  WordTable table_;
  using Row = std::array<std::string, 3>;
};

TEST_F(WordTableTest, SpotChecks) {
  EXPECT_EQ(table_.ComboCount, 239);
  EXPECT_EQ(table_.cells[0], (Row{"", "", ""}));
  EXPECT_EQ(table_.cells[1], (Row{"POLITIE", "AGENT", "SCHAP"}));
  EXPECT_EQ(table_.cells[53], (Row{"SCHARREL", "EI", "WIT"}));
  EXPECT_EQ(table_.cells[78], (Row{"BLAAS", "INSTRUMENT", "MAKER"}));
  EXPECT_EQ(table_.cells[79], (Row{"LEEUWEN", "JACHT", "LUPAARD"}));
  EXPECT_EQ(table_.cells[134], (Row{"COMPUTER", "PROGRAMMA", "OVERZICHT"}));
  EXPECT_EQ(table_.cells[239], (Row{"ANGST", "ZWEET", "BAND"}));
}

TEST_F(WordTableTest, CommonPartsAreUniqueAndRowsDistinct) {
  std::set<std::string> common;
  std::set<Row> rows;
  for (int row = 1; row <= table_.ComboCount; ++row) {
    common.insert(table_.cells[row][CommonColumn]);
    rows.insert(table_.cells[row]);
  }
  // A set drops duplicates, so a size equal to the number of rows proves that no common part
  // occurs twice.
  EXPECT_EQ(common.size(), 239u);
  EXPECT_EQ(rows.size(), 239u);
}

TEST_F(WordTableTest, LettersAndLengthsAsTheGameExpects) {
  std::set<std::string> words;
  for (int row = 1; row <= table_.ComboCount; ++row) {
    const Row& r = table_.cells[row];
    for (const auto& word : r) {
      words.insert(word);
      for (char c : word) EXPECT_TRUE(c >= 'A' && c <= 'Z' && c != 'Q' && c != 'Y') << word;
    }
    EXPECT_GE(r[CommonColumn].size(), 2u) << row;
    EXPECT_LE(r[CommonColumn].size(), 10u) << row;
    // Both words lie inside the word box (columns 23-57) once centred.
    const int length = static_cast<int>(r[CommonColumn].size());
    // With 10 letters the common part starts at column 41 - 5 = 36, which leaves room for a prefix
    // of 13 letters and a suffix of 12.
    const int wordColumn = 41 - (length + 1) / 2;
    EXPECT_GE(wordColumn - static_cast<int>(r[PrefixColumn].size()), 23) << row;
    EXPECT_LE(wordColumn + length + static_cast<int>(r[SuffixColumn].size()) - 1, 57) << row;
  }
  // The 239 rows hold 717 words, so some words occur in more than one place.
  EXPECT_EQ(words.size(), 502u);
}

}  // namespace
}  // namespace knoopspel
