#pragma once
#include "core/masterdata/MasterDataStore.h"

#include <QWidget>

class CellGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

// The first page of the duty settings: the nine posts, their fees and notes.
class PostsPage : public QWidget {
    Q_OBJECT
public:
    PostsPage(Database& db, QWidget* parent = nullptr);
    void fillGrid();

private:
    void loadEditor();
    void clearEditor();
    void modify();
    void fillHistory();
    MasterDataStore m_store;
    CellGrid* m_grid;
    QCheckBox* m_enabledOnly;
    QLineEdit* m_name;
    QLineEdit* m_fee;
    QLineEdit* m_bonus;
    QCheckBox* m_enabled;
    QComboBox* m_pattern;
    QPlainTextEdit* m_notes;
    QDateEdit* m_feesFrom;
    QListWidget* m_history;
    QList<PostRecord> m_rows; // grid row r shows m_rows[r - 1]
    int m_editorId = 0;       // the post whose values the editor shows; 0 when none
    PostRecord m_loaded;      // that post as it was read: a save is refused when it changed meanwhile
};
