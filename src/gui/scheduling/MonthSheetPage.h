#pragma once
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/FairRota.h"
#include "core/scheduling/MonthSheet.h"
#include "core/storage/AppContext.h"

#include <QElapsedTimer>
#include <QWidget>
#include <atomic>
#include <memory>

class CellGrid;
struct FairHistory;
class QComboBox;
class QFrame;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

// Page "全科室月排班表": every enabled post of one month on one sheet. Saved days show their person; the
// posts not yet saved are proposed together by the single-post rota's rule; cells are changed in place
// or swapped two at a time; one person on two posts on one day is marked and listed; "保存全部" writes
// everything in one transaction. The sheet prints, and exports as PDF, Excel and a picture.
class MonthSheetPage : public QWidget {
    Q_OBJECT
public:
    MonthSheetPage(Database& db, const AppContext& context, QWidget* parent = nullptr);
    // A fair month still being built is cancelled and waited for.
    ~MonthSheetPage() override;
    // Lays the page out in the area it is given; also done on every resize.
    void placeControls(int width, int height);
    void setUnitName(const QString& name) { m_context.unitName = name; }
    const MonthSheet& sheet() const { return m_sheet; }
    // Reads the chosen month afresh; proposals and changes not yet saved stay where they still apply.
    void reload();
    // Proposals and changes not yet saved; leaving the program asks before they are dropped.
    int unsavedCount() const;
    // Asks whether the unsaved work may be dropped; true when there is none or the answer is 是.
    bool mayDiscard();

signals:
    // Records were written: views of the saved records read them again.
    void dutiesSaved();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The buttons' texts, widths and actions, one row each (MonthSheetPage.cpp).
    struct ButtonSpec;
    static const ButtonSpec kButtons[];

    void load(bool keepChanges);
    void monthChosen();
    void proposeAll();
    void fairMonth();
    void fairMonthDone();
    void cancelFairMonth();
    void setRunning(bool running);
    // Reads the rest rules and the weeks before the month; false (the user told) when they cannot be read.
    bool readFairData(FairRota::Rules* rules, FairHistory* history);
    void saveAll();
    void swapSelected();
    void printSheet();
    void exportFile(int kind);
    void personChosen(int row, const QString& name, const QVariant& id);
    void offerPeopleOf(int gridColumn);
    void conflictClicked(QListWidgetItem* item);
    void buildGrid();
    void showCells();
    void showConflicts(const QList<SheetConflict>& conflicts);
    void showSummary();
    int chosenYear() const;
    int chosenMonth() const;

    // Shows that the month could not be read: no grid, nothing to act on; the sheet (and its draft) stays.
    void showUnread();

    Database& m_db;
    AppContext m_context;
    DutyStore m_duty;
    MonthSheet m_sheet;
    QFrame* m_box;
    QComboBox* m_year;
    QComboBox* m_month;
    QLabel* m_yearLabel;
    QLabel* m_monthLabel;
    QList<QPushButton*> m_buttons;
    QLabel* m_summary;
    CellGrid* m_grid;
    QListWidget* m_conflicts;
    QProgressBar* m_progress;
    QPushButton* m_cancel;
    QPlainTextEdit* m_explain;
    QTimer* m_tick;
    // The fair month being built: the solver runs on a thread of its own, reading only these.
    struct FairRun {
        FairRota::Problem problem;
        double seconds = 10;
        std::atomic<bool> cancelled{false};
        FairRota::Result result;
    };
    std::shared_ptr<FairRun> m_run;
    QThread* m_thread = nullptr;
    QElapsedTimer m_runTime;
    int m_conflictCount = 0;
    bool m_yearHasHolidays = true;
    QSize m_area;         // where placeControls last laid the page out
    bool m_shown = false; // the first show follows the constructor's read
};
