/*
 * Resolves the interface language: an override stored by SetUserLanguage wins, else the first
 * non-empty locale variable is cut to its leading two or three letters and lowercased. A code
 * passes only when made of letters and '-' and short enough to fit the buffer with its terminator.
 */
#include "misc/user_language.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace qz::misc {

namespace {

char g_Override[kLanguageCodeSize] = {0};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

bool IsValidLanguageCode(const char* code)
{
    if (!code || !*code) return false;
    size_t n = 0;
    for (const char* p = code; *p; ++p, ++n)
        if (!IsLetter(*p) && *p != '-') return false;
    return n < kLanguageCodeSize;
}

bool GetUserLanguage(char (&out)[kLanguageCodeSize])
{
    out[0] = 0;
    if (g_Override[0]) {
        // An override that fails the check gives false; it does not fall back to the locale.
        if (!IsValidLanguageCode(g_Override)) return false;
        std::memcpy(out, g_Override, kLanguageCodeSize);
        return true;
    }
    const char* locale = nullptr;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v) {
            locale = v;
            break;
        }
    }
    if (!locale) return false;
    // "de_DE.UTF-8@euro" -> "de"; "C" and "POSIX" name no language.
    size_t n = 0;
    while (locale[n] && IsLetter(locale[n]) && n < kLanguageCodeSize - 1) ++n;
    // Example: "de_DE.UTF-8" stops at '_' with n 2 and is accepted; "POSIX" gives n 5 and "C" n 1,
    // both rejected.
    if (n < 2 || n > 3 || (locale[n] && locale[n] != '_' && locale[n] != '.' && locale[n] != '@')) return false;
    std::memcpy(out, locale, n);
    out[n] = 0;
    for (size_t i = 0; i < n; ++i)
        if (out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    return true;
}

void SetUserLanguage(const char* code)
{
    g_Override[0] = 0;
    if (!code) return;
    std::strncpy(g_Override, code, kLanguageCodeSize - 1);
    g_Override[kLanguageCodeSize - 1] = 0;
}

} // namespace qz::misc
