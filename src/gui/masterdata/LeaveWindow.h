#pragma once
#include "core/masterdata/LeaveStore.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QSet>
#include <QWidget>

class CellGrid;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// "请假登记": the staff's leave, listed by person and month, added, changed and deleted. The rota passes
// over a person on the days of a leave.
class LeaveWindow : public QWidget {
    Q_OBJECT
public:
    explicit LeaveWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    // Refills the list by the filters; the cursor goes to the entry with the given ID when it is listed.
    // Unread, the list says so instead (it would look like nobody took leave); false then.
    bool refreshList(int selectId);
    void showUnread();
    void loadEditor();
    LeaveEntry readEditor() const;
    // Asks when the leave would cover saved duties of its person, naming them; true to go on.
    bool dutiesAccepted(const LeaveEntry& e);
    void choosePerson(int personId, const QString& name);
    // The name as the lists show it: with the ID where two people share it.
    QString personText(int personId, const QString& name) const;
    // Lists the entry saved and puts the cursor on it, turning the filters to it when they hide it.
    void listEntry(const LeaveEntry& e);
    void addEntry();
    void changeEntry();
    void deleteEntry();
    const LeaveEntry* cursorEntry() const;

    AppContext m_context;
    Database m_db{QStringLiteral("leave")};
    MasterDataStore m_master{m_db};
    LeaveStore m_store{m_db};
    CellGrid* m_grid;
    QComboBox* m_filterPerson;
    QComboBox* m_filterYear;
    QComboBox* m_filterMonth;
    QLabel* m_count;
    QComboBox* m_person;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_kind;
    QLineEdit* m_note;
    QList<LeaveEntry> m_rows; // grid row r shows m_rows[r - 1]
    QSet<QString> m_sharedNames;
    QList<QPushButton*> m_writes; // 添加, 修改, 删除
};
