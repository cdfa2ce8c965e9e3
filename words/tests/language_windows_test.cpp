// The language settings as Windows reports them. The build starts Wine with a
// German locale, which Wine hands on as the user's UI language and locale.
#include <windows.h>

#include <gtest/gtest.h>

#include "words/src/lib/language.h"
#include "words/src/lib/language_platform.h"

namespace words {
namespace {

TEST(LanguageOnWindows, TheSystemsListAndLocaleDecide) {
  const SystemLanguageSettings system = read_system_language_settings();
  ASSERT_FALSE(system.preferred_ui_languages.empty());
  EXPECT_EQ(system.preferred_ui_languages.front(), "de-DE");
  EXPECT_EQ(system.locale_name, "de-DE");
  // The environment is not asked while the system reports anything.
  SetEnvironmentVariableW(L"LANGUAGE", L"fr");
  EXPECT_EQ(detect_language(), "de");
  SetEnvironmentVariableW(L"LANGUAGE", nullptr);
}

}  // namespace
}  // namespace words
