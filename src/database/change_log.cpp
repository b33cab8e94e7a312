/*
 * Keeps the latest written ids, dropping the oldest past REMEMBERED, and counts every write, so
 * since() can slice the deque's tail.
 */
#include "database/change_log.h"

void ChangeLog::record(qint64 id) {
    _ids.push_back(id);
    if (_ids.size() > REMEMBERED) _ids.pop_front();
    ++_count;
}

std::optional<std::vector<qint64>> ChangeLog::since(quint64 count) const {
    // With _count 10 and count 7, the last three ids are returned.
    if (count > _count || _count - count > _ids.size()) return std::nullopt;
    return std::vector<qint64>(_ids.end() - static_cast<std::ptrdiff_t>(_count - count),
                               _ids.end());
}
