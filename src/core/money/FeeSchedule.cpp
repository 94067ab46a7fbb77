/*
 * Holds each known post's dated amounts sorted by day, with the post's own amounts written over
 * the newest entry, and answers which amounts hold on a day. rateOn searches that list, and
 * changeDays collects the entry days that fall inside a period.
 */
#include "FeeSchedule.h"

#include <algorithm>

FeeSchedule::FeeSchedule(const QList<FeeRate>& dated, const QHash<int, PostAmounts>& posts) : m_posts(posts) {
    for (const FeeRate& r : dated)
        if (posts.contains(r.postId) && r.from.isValid())
            m_dated[r.postId].append(r);
    for (auto it = m_dated.begin(); it != m_dated.end(); ++it) {
        QList<FeeRate>& rates = it.value();
        std::sort(rates.begin(), rates.end(),
                  [](const FeeRate& a, const FeeRate& b) { return a.from < b.from; });
        const PostAmounts& own = posts[it.key()];
        // The newest entry keeps its own day; only its amounts come from the post.
        rates.last().fee = own.fee;
        rates.last().bonus = own.bonus;
    }
}

std::optional<FeeRate> FeeSchedule::rateOn(int postId, const QDate& day) const {
    const auto post = m_posts.constFind(postId);
    if (post == m_posts.cend())
        return std::nullopt;
    const auto dated = m_dated.constFind(postId);
    if (dated == m_dated.cend())
        return FeeRate{postId, QDate(), post->fee, post->bonus};
    const QList<FeeRate>& rates = *dated;
    // The last amounts whose day has come; before the first, the first.
    auto after = std::upper_bound(rates.cbegin(), rates.cend(), day,
                                  [](const QDate& d, const FeeRate& r) { return d < r.from; });
    // With entries from 1 Jan and 1 Jul, 15 Mar stops upper_bound at the July entry, so the
    // January one is returned.
    return after == rates.cbegin() ? rates.first() : *(after - 1);
}

QList<QDate> FeeSchedule::changeDays(const QDate& from, const QDate& to) const {
    QList<QDate> days;
    for (const QList<FeeRate>& rates : m_dated)
        for (const FeeRate& r : rates)
            if (r.from > from && r.from <= to)
                days << r.from;
    std::sort(days.begin(), days.end());
    // A day on which several posts change is listed once.
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}
