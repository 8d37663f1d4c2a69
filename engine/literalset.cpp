// Several literals searched at once in raw bytes, through Hyperscan.
#include "literalset.h"

#ifdef MORFIND_HAVE_HYPERSCAN
#include <hs.h>
#endif

#include <atomic>

#ifdef MORFIND_HAVE_HYPERSCAN

struct LiteralSet::Database
{
    hs_database_t *compiled = nullptr;
    ~Database() { hs_free_database(compiled); }
};

namespace {

// The calling thread's scratch area, grown to fit every set it scanned with;
// freed when the thread ends.
struct Scratch
{
    hs_scratch_t *space = nullptr;
    QVector<quint64> fitted; // serials of the sets space was sized for
    ~Scratch() { hs_free_scratch(space); }

    hs_scratch_t *fit(const hs_database_t *db, quint64 serial)
    {
        if (fitted.contains(serial))
            return space;
        if (hs_alloc_scratch(db, &space) != HS_SUCCESS)
            return nullptr;
        // A search's sets live as long as it; a loader meets few searches.
        if (fitted.size() >= 32)
            fitted.clear();
        fitted.append(serial);
        return space;
    }
};

thread_local Scratch scratch;

struct FirstHit
{
    unsigned id = 0;
    unsigned long long to = 0;
};

int stopAtFirst(unsigned id, unsigned long long, unsigned long long to, unsigned, void *context)
{
    auto *hit = static_cast<FirstHit *>(context);
    hit->id = id;
    hit->to = to;
    return 1;
}

// The needle as a pattern of escaped bytes, so that no byte is read as an
// operator.
QByteArray escaped(const QByteArray &bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 4);
    for (const char c : bytes)
        out += "\\x" + QByteArray::number(uchar(c), 16).rightJustified(2, '0');
    return out;
}

} // namespace

bool LiteralSet::available()
{
    static const bool runs = hs_valid_platform() == HS_SUCCESS;
    return runs;
}

std::unique_ptr<LiteralSet> LiteralSet::make(const QVector<Needle> &needles)
{
    if (needles.isEmpty() || !available())
        return nullptr;
    QVector<QByteArray> patterns;
    QVector<const char *> expressions;
    QVector<unsigned> flags, ids;
    std::unique_ptr<LiteralSet> set(new LiteralSet);
    for (int i = 0; i < needles.size(); ++i) {
        if (needles.at(i).bytes.isEmpty())
            return nullptr;
        patterns.append(escaped(needles.at(i).bytes));
        flags.append(needles.at(i).caseless ? HS_FLAG_CASELESS : 0u);
        ids.append(unsigned(i));
        set->lengths.append(needles.at(i).bytes.size());
    }
    for (const QByteArray &p : patterns)
        expressions.append(p.constData());
    hs_compile_error_t *error = nullptr;
    if (hs_compile_multi(expressions.constData(), flags.constData(), ids.constData(),
                         unsigned(needles.size()), HS_MODE_BLOCK, nullptr, &set->db->compiled, &error)
        != HS_SUCCESS) {
        hs_free_compile_error(error);
        return nullptr;
    }
    return set;
}

qsizetype LiteralSet::find(const char *data, qsizetype size, qsizetype from) const
{
    if (from >= size)
        return -1;
    hs_scratch_t *space = scratch.fit(db->compiled, serial);
    FirstHit hit;
    const hs_error_t result
        = space ? hs_scan(db->compiled, data + from, unsigned(size - from), 0, space, stopAtFirst, &hit)
                : HS_NOMEM;
    if (result == HS_SUCCESS)
        return -1;
    if (result != HS_SCAN_TERMINATED)
        return from;
    return from + qsizetype(hit.to) - lengths.at(int(hit.id));
}

#else

struct LiteralSet::Database
{
};

bool LiteralSet::available()
{
    return false;
}

std::unique_ptr<LiteralSet> LiteralSet::make(const QVector<Needle> &)
{
    return nullptr;
}

qsizetype LiteralSet::find(const char *, qsizetype, qsizetype from) const
{
    return from;
}

#endif

LiteralSet::LiteralSet()
    : db(new Database)
{
    static std::atomic<quint64> made{0};
    serial = ++made;
}

LiteralSet::~LiteralSet() = default;
