#pragma once

#include <QtGlobal>
#include <deque>
#include <optional>
#include <vector>

// Where the store stood when a reader last looked: readers keep one and ask what changed since.
struct StoreMark {
    qint64 data_version = 0;
    quint64 write_count = 0;
};

// What changed since a mark: the notes this store wrote (created, saved, deleted), oldest
// first, and whether another connection committed, after which anything may have changed.
struct StoreChanges {
    bool outside = false;
    // Absent when more changed than is remembered.
    std::optional<std::vector<qint64>> written;

    // Whether a reader must read every note again.
    bool everything() const { return outside || !written; }
};

// The ids of the store's latest writes. Every write of the store records here, so no way of
// changing a note can leave a reader behind. Not locked: the store calls it under its lock.
class ChangeLog {
public:
    // Enough for the writes between two searches; a reader further behind reads everything.
    static constexpr std::size_t REMEMBERED = 1024;

    void record(qint64 id);
    quint64 count() const { return _count; }
    // The ids written after the count stood at `count`, or absent when not all are remembered.
    std::optional<std::vector<qint64>> since(quint64 count) const;

private:
    std::deque<qint64> _ids;
    quint64 _count = 0;
};
