/*
 * Keeps one pool of distinct setting texts, each paired with a count of the handles on it, and
 * implements those handles. A handle first interns its text, adding a zero-count entry when the
 * text is new, then Take raises the count. Drop lowers the count and can trigger a sweep that
 * removes every zero-count entry at once. The pool tracks total bytes of all entries and live
 * bytes of held entries, counting each text as its length plus one, and the sweep decision
 * compares the two.
 */
#include "core/settings_ref_counted_const_string.h"

#include "diag/log.h"

namespace qz::core {

namespace {

constexpr size_t kBuckets = 17; // texts of length 0..15, then all longer ones

struct Pool {
    CSettingsRefCountedConstString::Bucket buckets[kBuckets];
    size_t total = 0;
    size_t live = 0;

    CSettingsRefCountedConstString::Bucket::iterator Intern(std::string_view text)
    {
        // Texts of 16 or more characters share the last bucket; shorter ones are split by exact
        // length.
        auto& bucket = buckets[text.size() < 16 ? text.size() : 16];
        auto it = bucket.find(text);
        if (it != bucket.end()) return it;
        // A new entry starts with no holders, so it counts toward total but not live until the
        // caller's Take.
        total += text.size() + 1;
        return bucket.emplace(std::string(text), 0u).first;
    }

    void Collect()
    {
        diag::CLog::Instance().Write("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc start. bytes: %u",
                                     static_cast<unsigned>(total));
        for (auto& bucket : buckets) {
            for (auto it = bucket.begin(); it != bucket.end();) {
                // After the sweep only held entries remain, so total falls to equal live.
                if (it->second == 0) {
                    total -= it->first.size() + 1;
                    it = bucket.erase(it);
                } else {
                    ++it;
                }
            }
        }
        diag::CLog::Instance().Write("core", diag::LogTrace, "CSettingsRefCountedConstString strings gc end. bytes: %u",
                                     static_cast<unsigned>(total));
    }
};

// Never destroyed: settings trees held by other statics may outlive any destruction order.
Pool& ThePool()
{
    static Pool* pool = new Pool;
    return *pool;
}

} // namespace

CSettingsRefCountedConstString::CSettingsRefCountedConstString() : m_Entry(ThePool().Intern({}))
{
    Take();
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const std::string& text)
    : m_Entry(ThePool().Intern(text))
{
    Take();
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(std::string_view text) : m_Entry(ThePool().Intern(text))
{
    Take();
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const char* text)
    : m_Entry(ThePool().Intern(text ? std::string_view(text) : std::string_view()))
{
    Take();
}

CSettingsRefCountedConstString::CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other)
    : m_Entry(other.m_Entry)
{
    Take();
}

CSettingsRefCountedConstString::~CSettingsRefCountedConstString()
{
    Drop();
}

// The new text is held before the old one is let go, so assigning a handle to itself (or to an
// equal text) never sweeps the text away in between.
CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const CSettingsRefCountedConstString& other)
{
    auto old = m_Entry;
    m_Entry = other.m_Entry;
    Take();
    // After the swap m_Entry names the old text so Drop releases it; the new one is then put back.
    std::swap(old, m_Entry);
    Drop();
    m_Entry = old;
    return *this;
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const std::string& text)
{
    return *this = CSettingsRefCountedConstString(text);
}

CSettingsRefCountedConstString& CSettingsRefCountedConstString::operator=(const char* text)
{
    return *this = CSettingsRefCountedConstString(text);
}

void CSettingsRefCountedConstString::Take()
{
    // Only the first holder adds the text's bytes to live; later holders only raise the count.
    if (m_Entry->second++ == 0) ThePool().live += m_Entry->first.size() + 1;
}

void CSettingsRefCountedConstString::Drop()
{
    Pool& pool = ThePool();
    if (--m_Entry->second == 0) pool.live -= m_Entry->first.size() + 1;
    // Sweeps once the pool exceeds 4096 bytes and unheld texts reach 11% in integer percent: total
    // 5000 with live 4400 gives 600*100/5000 = 12 and sweeps, while live 4500 gives 10 and does
    // not.
    if (pool.total >= 4097 && (pool.total - pool.live) * 100 / pool.total >= 11) pool.Collect();
}

size_t CSettingsRefCountedConstString::TotalBytes()
{
    return ThePool().total;
}

size_t CSettingsRefCountedConstString::LiveBytes()
{
    return ThePool().live;
}

size_t CSettingsRefCountedConstString::PooledCount()
{
    size_t n = 0;
    // Unheld texts that have not yet been swept are counted too.
    for (const auto& b : ThePool().buckets) n += b.size();
    return n;
}

} // namespace qz::core
