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

TEST(LanguageOnWindows, EnvironmentVariablesCountOnlyAsUnicode) {
  SetEnvironmentVariableW(L"PELL_LANGUAGE_PROBE", L"ko_KR.UTF-8 \u00e9");
  EXPECT_EQ(read_environment_variable("PELL_LANGUAGE_PROBE"), "ko_KR.UTF-8 \xC3\xA9");
  SetEnvironmentVariableW(L"PELL_LANGUAGE_PROBE", L"");
  EXPECT_EQ(read_environment_variable("PELL_LANGUAGE_PROBE"), "");
  const wchar_t lone_surrogate[] = {L'd', L'e', 0xD800, 0};
  SetEnvironmentVariableW(L"PELL_LANGUAGE_PROBE", lone_surrogate);
  EXPECT_EQ(read_environment_variable("PELL_LANGUAGE_PROBE"), std::nullopt);
  SetEnvironmentVariableW(L"PELL_LANGUAGE_PROBE", nullptr);
  EXPECT_EQ(read_environment_variable("PELL_LANGUAGE_PROBE"), std::nullopt);
}

}  // namespace
}  // namespace words
