/*
 * Declares the staff window, which edits person records through a MasterDataStore on its own
 * "staff" database connection.
 */
#pragma once
#include "MasterDataStore.h"
#include "storage/AppContext.h"
#include "storage/Database.h"

#include <QWidget>

class CellGrid;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

class StaffWindow : public QWidget {
    Q_OBJECT
public:
    explicit StaffWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    void refreshGrid();
    void loadEditor();
    bool readEditor(StaffRecord* record);
    bool postsMissing();
    void addRecord();
    void modifyRecord();
    void deleteRecord();
    void postItemChanged();
    StaffFilter filter() const;

    Database m_db{QStringLiteral("staff")};
    /* m_db is declared before m_store, so the store's reference is to an already constructed
       Database. */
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
    /* One radio button for each of the four StaffFilter values. */
    QRadioButton* m_filters[4];
};
