#pragma once
#include "core/masterdata/MasterDataStore.h"
#include "core/money/MoneyStore.h"
#include "core/money/PersonDuties.h"
#include "core/scheduling/DutyStore.h"
#include "core/storage/AppContext.h"

#include <QWidget>

class CellGrid;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFrame;
class QLabel;

// Page "查人员值班": one person's duties in a period with their lunar dates, the days per post and the fee
// the period earns them (the figures of the fee statistics); printing, Excel export, and the duties as an
// iCalendar file for phone calendars, for the person or the whole department.
class PersonDutiesPage : public QWidget {
    Q_OBJECT
public:
    PersonDutiesPage(Database& db, const AppContext& context, QWidget* parent = nullptr);
    void placeControls(int width, int height);
    // Reads the staff list again, keeps the chosen person, and shows the current result afresh. The owner
    // calls it when the page is brought up and after writes elsewhere.
    void refresh();
    void setUnitName(const QString& name) { m_context.unitName = name; }
    // The person chosen, 0 when nobody is.
    int chosenPersonId() const;
    const PersonDutyReport& report() const { return m_report; }
    // What printing puts on paper.
    QString printHtml() const;

private:
    void fillPersons();
    void query();
    void load(int personId, const PeriodRange& period, FeeMode mode);
    void showReport();
    PeriodRange chosenPeriod() const;
    FeeMode chosenMode() const;
    QString unitName();
    void print();
    void exportExcel();
    void exportCalendar();

    AppContext m_context;
    Database& m_db;
    DutyStore m_duties;
    MoneyStore m_money;
    MasterDataStore m_staff;
    PersonDutyReport m_report;
    // What the result shows; 0 before the first query.
    int m_shownPersonId = 0;
    PeriodRange m_period;
    FeeMode m_shownMode = FeeMode::Fee;
    QString m_personText;

    QFrame* m_box;
    QComboBox* m_person;
    QButtonGroup* m_periods; // the checked button's id is the chosen PersonPeriod
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_mode;
    QCheckBox* m_wholeDepartment;
    QLabel* m_label;
    CellGrid* m_grid;
};
