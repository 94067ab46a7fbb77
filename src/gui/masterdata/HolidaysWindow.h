#pragma once
#include "core/masterdata/HolidayStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

// 节假日设置: one year as twelve small month calendars with its 休 and 班 days marked; a chosen day is
// marked or cleared, and a year is imported from or exported to a CSV file.
class HolidaysWindow : public QWidget {
    Q_OBJECT
public:
    // year 0: the current year.
    explicit HolidaysWindow(const AppContext& context, int year = 0, QWidget* parent = nullptr);
    int shownYear() const { return m_year; }
    QDate chosenDate() const { return m_chosen; }
    // The month calendar of month 1–12; each day cell carries its date as Qt::UserRole.
    QTableWidget* monthTable(int month) const { return m_months.value(month - 1); }

private:
    void showYear(int year);
    void fillMonth(int month);
    void dayClicked(int month, int row, int col);
    void showChosen();
    // The day's mark as the window shows it: a write is refused when the stored one differs.
    HolidayMark shownMark(const QDate& day) const;
    void markDay();
    void clearDay();
    void importFile();
    void exportFile();

    AppContext m_context;
    Database m_db{QStringLiteral("holidays")};
    HolidayStore m_store{m_db};
    HolidayCalendar m_calendar; // the shown year's marks
    int m_year = 0;
    QDate m_chosen;
    QComboBox* m_yearBox;
    QLabel* m_summary;
    QList<QTableWidget*> m_months;
    QLabel* m_dayText;
    QComboBox* m_kind;
    QComboBox* m_name;
    QPushButton* m_mark;
    QPushButton* m_clear;
    QPushButton* m_import;
    QPushButton* m_export;
};
