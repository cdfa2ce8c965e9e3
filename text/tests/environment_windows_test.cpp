// The environment as Windows holds it: UTF-16 values, handed out as UTF-8.
#include <windows.h>

#include <gtest/gtest.h>

#include "text/environment.h"

TEST(EnvironmentOnWindows, ValuesAreUnicodeOrUnset) {
  // A value beyond ASCII, set through the wide call, must come back as UTF-8.
  SetEnvironmentVariableW(L"PELL_ENVIRONMENT_PROBE", L"ko_KR.UTF-8 \u00e9");
  EXPECT_EQ(text::environment_variable("PELL_ENVIRONMENT_PROBE"), "ko_KR.UTF-8 \xC3\xA9");
  // An empty value is set rather than removed: it reads back as empty text, and only
  // counting_value drops it.
  SetEnvironmentVariableW(L"PELL_ENVIRONMENT_PROBE", L"");
  EXPECT_EQ(text::environment_variable("PELL_ENVIRONMENT_PROBE"), "");
  EXPECT_EQ(text::counting_value(text::environment_variable("PELL_ENVIRONMENT_PROBE")), std::nullopt);
  // A high surrogate with nothing after it has no UTF-8 form.
  const wchar_t lone_surrogate[] = {L'd', L'e', 0xD800, 0};
  SetEnvironmentVariableW(L"PELL_ENVIRONMENT_PROBE", lone_surrogate);
  EXPECT_EQ(text::environment_variable("PELL_ENVIRONMENT_PROBE"), std::nullopt);
  // A null value removes the variable.
  SetEnvironmentVariableW(L"PELL_ENVIRONMENT_PROBE", nullptr);
  EXPECT_EQ(text::environment_variable("PELL_ENVIRONMENT_PROBE"), std::nullopt);
}
