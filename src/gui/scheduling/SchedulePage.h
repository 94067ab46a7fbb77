#pragma once
#include "core/masterdata/HolidayStore.h"
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/Rotation.h"
#include "core/storage/AppContext.h"

#include <QPointer>
#include <QWidget>

class CellGrid;
class QComboBox;
class QLabel;

// The automatic rota of one post for one month: propose the first-day person, build, adjust, save.
class SchedulePage : public QWidget {
    Q_OBJECT
public:
    SchedulePage(Database& db, const AppContext& context, QWidget* parent = nullptr);
    void fillChoices(const QList<PostRecord>& enabledPosts);
    // The days of a built month not saved yet; closing the window asks before they are dropped.
    int unsavedCount() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void postChosen();
    void build();
    void personChosen(int row, const QString& name, const QVariant& id);
    void save();
    void showDay(int day);
    void showPlanNotes(bool shown);
    void showNotes();
    void showWholeMonth();
    QString postText() const;
    RotaRules rulesFor(int postId, int year, int month);

    AppContext m_context;
    Database& m_db;
    MasterDataStore m_master;
    DutyStore m_duty;
    HolidayStore m_holidays;
    LeaveStore m_leaves;
    QComboBox* m_post;
    QComboBox* m_year;
    QComboBox* m_month;
    QComboBox* m_person;
    CellGrid* m_grid;
    QLabel* m_hint;
    QLabel* m_planNotes; // what the built month skipped, in place of the hint while the month is shown
    // What the grid was built for; the save refuses any other selection.
    struct Built {
        int postId = -1;
        int year = 0;
        int month = 0;
    } m_built;
    // The month on screen, day 1 first; the grid only shows it.
    QList<RotaDay> m_days;
    RotaRules m_rules; // what the month was built by
    bool m_yearHasHolidays = true;
    bool m_unsaved = false;
    QPointer<QWidget> m_closeWatched;
};
