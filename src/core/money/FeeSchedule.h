#pragma once
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

// One post's amounts per duty day, in fen, in force from a day on until the post's next dated amounts.
struct FeeRate {
    int postId = 0;
    QDate from;
    std::optional<qint64> fee, bonus; // empty where the stored value is missing
};

// A post as the fee statistics know it: its name and the amounts it holds itself.
struct PostAmounts {
    QString name;
    std::optional<qint64> fee, bonus;
};

// Which amounts price a duty on a given day. The post's own amounts stand for its newest dated amounts,
// so that a post changed without a date (an older program, a copied file) is priced as it reads; a post
// without dated amounts has its own in force on every day. A day before a post's first dated amounts is
// priced at those: a duty entered later for an earlier month is never left unpaid.
class FeeSchedule {
public:
    FeeSchedule() = default;
    FeeSchedule(const QList<FeeRate>& dated, const QHash<int, PostAmounts>& posts);

    bool knows(int postId) const { return m_posts.contains(postId); }
    QString postName(int postId) const { return m_posts.value(postId).name; }
    // The amounts in force on the day; nullopt for a post that does not exist.
    std::optional<FeeRate> rateOn(int postId, const QDate& day) const;
    // The days after `from` up to `to` on which any post's amounts change, ascending: within the spans
    // they cut, every post has one price.
    QList<QDate> changeDays(const QDate& from, const QDate& to) const;

private:
    QHash<int, PostAmounts> m_posts;
    QHash<int, QList<FeeRate>> m_dated; // per post, by date
};
