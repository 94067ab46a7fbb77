#pragma once
#include "core/masterdata/MasterDataStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QWidget>

class CellGrid;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

class StaffWindow : public QWidget {
    Q_OBJECT
public:
    explicit StaffWindow(const AppContext& context, QWidget* parent = nullptr);

protected:
    // Typed changes not yet saved are given up only when the user says so.
    void closeEvent(QCloseEvent* event) override;

private:
    // Refills the grid and puts the cursor on the person with the given ID when the filter shows that
    // person (the editor is then reloaded only if asked), else on the first row, whose person the editor
    // then shows. Returns whether the person was found.
    bool refreshGrid(int personId, bool reloadEditor);
    // What could not be read is not shown, and nothing is written against it.
    void showUnread();
    void loadEditor();
    void cursorMoved();
    void filterChosen(int index);
    QStringList editorSnapshot() const;
    bool editorChanged() const;
    bool mayDiscardEdits();
    QString checkedPostIds() const;
    bool readEditor(StaffRecord* record);
    bool textsRefused(StaffRecord* record);
    bool postsMissing();
    void addRecord();
    void modifyRecord();
    void deleteRecord();
    void importFromFile();
    void postItemChanged();
    StaffFilter filter() const;
    const StaffRecord* cursorRecord() const;

    AppContext m_context;
    Database m_db{QStringLiteral("staff")};
    MasterDataStore m_store{m_db};
    CellGrid* m_grid;
    QLineEdit* m_name;
    QLineEdit* m_duty;
    QLineEdit* m_title;
    QLineEdit* m_coefficient;
    QLineEdit* m_allowance;
    QCheckBox* m_bonus;
    QCheckBox* m_onDuty;
    QCheckBox* m_disabled;
    QListWidget* m_posts;
    QRadioButton* m_filters[4];
    QList<StaffRecord> m_rows;    // grid row r shows m_rows[r - 1]
    int m_editorId = 0;           // the person whose values the editor shows; 0 when none
    QString m_loadedName;         // the person the editor was filled with
    StaffRecord m_loadedRecord;   // as read: a change is refused when the stored person differs
    QStringList m_loadedSnapshot; // and what it showed then
    int m_filterIndex = 0;
    QList<QPushButton*> m_writes; // 添加, 修改, 删除
    bool m_unread = false;        // the last read failed and the user gave up
};
