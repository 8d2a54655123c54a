#pragma once
#include <cstddef>

namespace qz::misc {

constexpr size_t kLanguageCodeSize = 64;

// The user's interface language as an ISO 639 code ("en", "pt-BR"): the override when one is set,
// otherwise the locale's language (LC_ALL, LC_MESSAGES, then LANG). False when there is none or it
// is not made of letters and '-' only (the code becomes part of data paths).
bool GetUserLanguage(char (&out)[kLanguageCodeSize]);
// Sets (or with an empty text clears) the override; takes effect for a game pack made afterwards.
void SetUserLanguage(const char* code);
bool IsValidLanguageCode(const char* code);

} // namespace qz::misc
