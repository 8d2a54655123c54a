#pragma once

namespace qz::os {

// The lower-case form of a character by the case rules of the user's locale (LC_CTYPE from the
// environment; "C.UTF-8" when that is the plain "C" locale, which knows no case beyond ASCII).
// Uses a locale object of its own: the process locale, which number formatting and other threads
// depend on, is never switched.
char32_t ToLowerUserLocale(char32_t c);

} // namespace qz::os
