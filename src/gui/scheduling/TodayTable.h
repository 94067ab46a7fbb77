#pragma once
#include "core/scheduling/DutyStore.h"
#include "core/storage/AppContext.h"

#include <QWidget>
#include <functional>

class CellGrid;
class QLabel;

// The main page's table of who is on duty today and tomorrow: one row per enabled post, "未排班" where a
// post has nobody. It reads the records afresh on refresh() and whenever it comes into view; its owner
// turns it over past midnight (refreshIfDayChanged), together with everything else that names the day.
class TodayTable : public QWidget {
    Q_OBJECT
public:
    // A holiday's name for a day, or an empty text.
    using HolidayLookup = std::function<QString(const QDate&)>;

    TodayTable(Database& db, const AppContext& context, QWidget* parent = nullptr);

    // Reads every enabled post and both days again. The owner calls it after each write to the records,
    // the staff or the posts.
    void refresh();
    // Refreshes only when today is no longer the day shown.
    void refreshIfDayChanged();
    // The day headers then carry the holiday's name; without a lookup they show the date alone.
    void setHolidayLookup(HolidayLookup lookup);

    QDate shownDay() const { return m_day; }
    const QList<PostTwoDays>& rows() const { return m_rows; }
    // The height that shows every post without scrolling.
    int preferredHeight() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString dayHeader(const QString& which, const QDate& day) const;

    AppContext m_context;
    Database& m_db;
    DutyStore m_store;
    HolidayLookup m_holidays;
    QDate m_day;
    QList<PostTwoDays> m_rows;
    QLabel* m_title;
    CellGrid* m_grid;
};
