#include "windowmessages.h"

// Derived from the name alone (FNV-1a), so that the id agrees between
// processes, and between builds, without a registry shared by them.
quint32 registerWindowMessage(const char *name)
{
    quint32 hash = 2166136261u;
    for (const char *c = name; *c; ++c) {
        hash ^= quint8(*c);
        hash *= 16777619u;
    }
    return 0xC000u + hash % 0x4000u;
}
