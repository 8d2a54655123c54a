/*
 * Lowers characters through a private LC_CTYPE locale, built once on first use from the
 * environment. It falls back to C.UTF-8 when the user's locale leaves a non-ASCII test character
 * unchanged.
 */
#include "platforms/os/user_locale.h"

#include <clocale>
#include <locale.h>
#include <wctype.h>

namespace qz::os {

namespace {

locale_t MakeUserLocale()
{
    locale_t user = newlocale(LC_CTYPE_MASK, "", locale_t(0));
    // The plain C locale (or none usable) lowers ASCII only.
    if (!user || towlower_l(wint_t(0xC4), user) == wint_t(0xC4)) {
        locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        if (utf8) {
            if (user) freelocale(user);
            user = utf8;
        }
    }
    return user;
}

} // namespace

char32_t ToLowerUserLocale(char32_t c)
{
    static const locale_t locale = MakeUserLocale();
    // Without any locale, only A–Z are lowered: 'A' (65) becomes 'a' (97).
    if (!locale) return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return char32_t(towlower_l(wint_t(c), locale));
}

} // namespace qz::os
