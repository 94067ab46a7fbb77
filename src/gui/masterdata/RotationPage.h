#pragma once
#include "core/masterdata/MasterDataStore.h"

#include <QWidget>

class CellGrid;
class QComboBox;
class QPlainTextEdit;

// The second page of the duty settings: the order in which the people of a post take their turns.
class RotationPage : public QWidget {
    Q_OBJECT
public:
    RotationPage(Database& db, QWidget* parent = nullptr);
    void fillPosts(const QList<PostRecord>& posts);
    void showOrder();

private:
    void nameChosen(int row, const QString& name, const QVariant& id);
    void save();
    void showRow(int index);
    void showAllColumns();

    MasterDataStore m_store;
    // The order on screen, one entry per place: the person's ID (0 when the name matched nobody) and name.
    QList<QPair<int, QString>> m_rows;
    QString m_loadedIds; // the stored order's IDs as read: a save is refused when they changed meanwhile
    QComboBox* m_post;
    CellGrid* m_grid;
    QPlainTextEdit* m_order;
};
