#pragma once

#include <utility>

#include <QHash>
#include <QString>

namespace zv::da {

// The result of a pure function of a text (a command text's statements, its parameter names,
// a declared column type), kept in a cache of the caller's thread: datasets open the same
// texts again and again. The cache holds at most `kMemoSize` texts and starts afresh when full.
// Returns a copy, so that the value stays valid when the cache is cleared.
inline constexpr qsizetype kMemoSize = 256;

template <class T, class Make>
T MemoByText(QHash<QString, T>& cache, const QString& text, Make&& make)
{
    if (auto it = cache.constFind(text); it != cache.constEnd())
        return *it;
    if (cache.size() >= kMemoSize)
        cache.clear();
    return *cache.insert(text, std::forward<Make>(make)());
}

}  // namespace zv::da
