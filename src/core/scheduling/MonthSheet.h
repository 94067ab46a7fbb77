#pragma once
#include "Rotation.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>

// A saved duty record as the department's month sheet reads it. personExists is false for a record whose
// person has no row in the staff table.
struct SheetRecord {
    QDate date;
    int postId = 0;
    int staffId = 0;
    QString name;
    bool personExists = true;
};

// One row the sheet's save writes: a new record when previousStaffId is 0, otherwise the replacement of
// the person a saved record held when the sheet read it.
struct DutyWrite {
    int postId = 0;
    QDate date;
    int staffId = 0;
    int previousStaffId = 0;
};

// The write the database refused because another window got there first: a record saved meanwhile for a
// new day, or a saved day changed or deleted meanwhile.
struct SaveClash {
    int postId = 0;
    QDate date;
    bool newRecord = false;
    // The post's last record before the month, which its proposal continued from, changed meanwhile.
    bool previousChanged = false;
    bool found() const { return postId != 0; }
};

// What a post's proposal continued from: the post's last record before the month as read (no date: none).
// A save of the proposal holds only while that record still stands.
struct ProposalBasis {
    int postId = 0;
    QDate date;
    int staffId = 0;
    bool operator==(const ProposalBasis&) const = default;
};

// A post as the sheet needs it: its stored rotation order, both texts as saved.
struct SheetPost {
    int id = 0;
    QString name;
    QString orderNames;
    QString orderIds;
    PostPattern pattern = PostPattern::EveryDay;
};

struct SheetCell {
    int staffId = 0; // who stands there on the sheet; 0 nobody
    QString name;
    int savedStaffId = 0; // who the saved record names; 0 no record
    // On a proposed day: whose turn it was, passed over because they were on leave.
    QList<RotationEntry> skipped;
    bool unsaved() const { return staffId != 0 && staffId != savedStaffId; }
};

// One person on two or more posts on one day, or on duty on a day of their leave.
struct SheetConflict {
    int day = 0;
    int staffId = 0;
    QString name;
    QList<int> columns;   // the posts' columns, ascending
    bool onLeave = false; // a leave conflict: columns holds the one post
    QString leaveKind;
};

// Why an unsaved post gets no proposal.
enum class ProposalBlock {
    None,
    NoOrder,    // no rotation order, or names without IDs: the single-post rota cannot build either
    GonePerson, // the order names somebody without a staff row (or without an ID)
    AllStopped, // everybody in the order is marked 停用
};

// Every enabled post of one month on one sheet: what is saved, what is proposed or changed on top of it,
// and where one person stands on two posts on one day. Plain values: the page shows it, the store saves
// what writes() gives.
class MonthSheet {
public:
    MonthSheet() = default;
    // records may hold any dates; those of the month fill the cells, each post's latest one before the 1st
    // is where its rotation continues from. staffIds: the IDs the staff table holds. The calendar (the
    // month's holidays) and each post's pattern give the days a post runs; leaves, who is away when.
    MonthSheet(int year, int month, const QList<SheetPost>& posts, const QList<SheetRecord>& records,
               const QSet<int>& staffIds, const HolidayCalendar& calendar = {},
               const QList<LeaveEntry>& leaves = {}, const QSet<int>& stoppedIds = {},
               const QSet<QString>& sharedNames = {});

    // The single-post rota's proposal for one post and month: the rotation continued from the post's last
    // day before the 1st, along the order, one person on each day the post runs, passing over people on
    // leave and people no longer in use (stoppedIds). Empty, with the reason, where that rota refuses to
    // build.
    static QList<RotaDay> propose(const SheetPost& post, const RotationEntry& previous,
                                  const QSet<int>& staffIds, int year, int month,
                                  const HolidayCalendar& calendar, const QList<LeaveEntry>& leaves,
                                  const QSet<int>& stoppedIds, ProposalBlock* block = nullptr,
                                  QString* goneName = nullptr);

    int year() const { return m_year; }
    int month() const { return m_month; }
    QDate date(int day) const { return QDate(m_year, m_month, day); }
    int dayCount() const { return m_days.size(); }
    int postCount() const { return m_posts.size(); }
    const SheetPost& post(int col) const { return m_posts[col]; }
    const QList<RotationEntry>& rotation(int col) const { return m_rotations[col]; }
    const SheetCell& cell(int day, int col) const { return m_days[day - 1][col]; }
    // The texts of a day's first three columns: "1月5日", "六", "腊月初三".
    QString dayText(int day) const;
    QString weekdayText(int day) const;
    QString lunarText(int day) const;
    // The weekday with the day's holiday mark, as the sheet shows it: "五 元旦".
    QString weekdayMarkText(int day) const;
    // The person of a cell as people read it: the name, with the ID where a namesake shares it.
    QString personText(int day, int col) const {
        return label({cell(day, col).name, cell(day, col).staffId});
    }
    QString label(const RotationEntry& person) const;
    // Shaded as a weekend: a Saturday or Sunday that is not a 班 day, and every 休 day.
    bool weekend(int day) const { return m_calendar.isRestDay(date(day)); }
    const HolidayCalendar& calendar() const { return m_calendar; }
    const QList<LeaveEntry>& leaves() const { return m_leaves; }
    // Whether the post of the column runs on the day by its pattern.
    bool runs(int day, int col) const { return postRunsOn(m_posts[col].pattern, m_calendar, date(day)); }
    // A post counts as saved for the month once it holds any record in it.
    bool postSaved(int col) const { return m_saved[col]; }
    int savedPostCount() const;
    ProposalBlock block(int col) const { return m_blocks[col]; }
    QString goneName(int col) const { return m_goneNames[col]; }
    // The people of the post's order marked 停用, left out of its proposal.
    QList<RotationEntry> stoppedIn(int col) const;
    // The first day the post runs that has nobody although the post is being saved for the month as new
    // (everybody in the order was on leave); 0 when there is none.
    int emptyRunDay(int col) const;
    // What the proposals about to be saved continued from.
    QList<ProposalBasis> proposalBases() const;

    // Fills every post that has no record this month with its proposal, replacing an earlier proposal and
    // its edits. Returns the columns filled.
    QList<int> proposeUnsaved();
    // What the single-post rota would propose for the post: empty where it refuses (see block()).
    QList<RotaDay> rotationProposal(int col) const;
    // Fills a post that has no record this month with a proposal made elsewhere, one person (or nobody)
    // per day; false for a saved post or a list of the wrong length.
    bool proposeColumnWith(int col, const QList<RotationEntry>& byDay);
    const QSet<int>& stoppedIds() const { return m_stoppedIds; }
    // A cell takes a person where it has a saved record or a proposal, or on a day the post runs once the
    // post is saved or proposed (a day everybody was on leave); an empty day of a post nobody scheduled
    // stays empty, so a month is never saved in part, and a day the post does not run takes nobody.
    bool editable(int day, int col) const;
    bool setPerson(int day, int col, const RotationEntry& person);
    enum class SwapResult { Swapped, SameCell, NotEditable, SamePerson };
    SwapResult swap(int dayA, int colA, int dayB, int colB);

    QList<SheetConflict> conflicts() const;
    bool inConflict(int day, int col) const;
    // Rows to write for everything on the sheet that differs from what is saved.
    QList<DutyWrite> writes() const;
    int pendingCount() const;
    int pendingCount(int col) const;
    // What a save would write: the posts whose whole month is new, with their days, and the days
    // changed on saved posts.
    struct Pending {
        QList<int> newColumns;
        int newDays = 0;
        int changedDays = 0;
    };
    Pending pending() const;
    // The proposals and changes of an older sheet of the same month carried onto this one, read afresh,
    // where they still apply: a proposal while its post is still unsaved, a change while its day still
    // holds the person it was made against. A proposal that continued from a last record before the month
    // that has changed since is made afresh from the new one; returns those posts' columns.
    QList<int> keepChangesFrom(const MonthSheet& older);

private:
    void fillBlocks(const QSet<int>& staffIds);
    bool proposeColumn(int col);

    int m_year = 0;
    int m_month = 0;
    QList<SheetPost> m_posts;
    QList<QList<RotationEntry>> m_rotations;
    QList<RotationEntry> m_previous;
    QList<ProposalBasis> m_basis;
    QList<bool> m_saved;
    QList<bool> m_proposed;
    HolidayCalendar m_calendar;
    QList<LeaveEntry> m_leaves;
    QList<ProposalBlock> m_blocks;
    QList<QString> m_goneNames;
    QSet<int> m_staffIds;
    QSet<int> m_stoppedIds;
    QSet<QString> m_sharedNames;
    QList<QList<SheetCell>> m_days; // [day - 1][column]
};
