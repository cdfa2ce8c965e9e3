/*
 * Tests that shortcut_label names six modifier key codes and gives "Fn" for the "fn" kind whatever
 * the code. Every other shortcut gets "Key N". The kind must match exactly, and the modifiers
 * field never changes the label.
 */
#include "window/services/shortcut_label.h"

#include <gtest/gtest.h>

namespace services {
namespace {

TEST(ShortcutLabel, NamesKnownKeysAndNumbersTheRest) {
  // Codes 56, 57 and 60 lie among the named ones but still fall back. Misspelt, capitalised or
  // padded kinds also fall back to the number.
  const struct {
    const char* kind;
    std::uint16_t code;
    const char* label;
  } cases[] = {
      {"modifier", 61, "Right Alt"},
      {"modifier", 58, "Left Alt"},
      {"modifier", 62, "Right Ctrl"},
      {"modifier", 59, "Left Ctrl"},
      {"modifier", 54, "Right Super"},
      {"modifier", 55, "Left Super"},
      {"modifier", 56, "Key 56"},
      {"modifier", 57, "Key 57"},
      {"modifier", 60, "Key 60"},
      {"modifier", 0, "Key 0"},
      {"modifier", 65535, "Key 65535"},
      {"fn", 0, "Fn"},
      {"fn", 61, "Fn"},
      {"Fn", 61, "Key 61"},
      {"modifiers", 61, "Key 61"},
      {"modifier ", 61, "Key 61"},
      {"", 61, "Key 61"},
      {"Modifier", 58, "Key 58"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shortcut_label({c.kind, c.code, 0}), c.label) << c.kind << " " << c.code;
  }
}

// The default shortcut is kind "modifier" with code 61, hence "Right Alt". Even all-ones modifiers
// leave a label unchanged.
TEST(ShortcutLabel, DefaultIsRightAltAndModifiersPlayNoPart) {
  EXPECT_EQ(shortcut_label(default_settings().shortcut), "Right Alt");
  EXPECT_EQ(shortcut_label({"modifier", 59, UINT64_MAX}), "Left Ctrl");
  EXPECT_EQ(shortcut_label({"modifier", 7, 12}), shortcut_label({"modifier", 7, 0}));
}

}  // namespace
}  // namespace services
