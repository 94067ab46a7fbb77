#pragma once
#include "DutyStore.h"

#include <QWidget>

class QComboBox;
class QLabel;

// Replaces the person of one duty day with another person of the post's rotation.
class DutyAdjustWindow : public QWidget {
    Q_OBJECT
public:
    DutyAdjustWindow(const QString& postName, const QString& currentPerson, QWidget* parent = nullptr);
    QComboBox* personList() const { return m_list; }

signals:
    void adjusted(const QString& newPerson);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void listClosed();

    Database m_db{QStringLiteral("adjust")};
    DutyStore m_store{m_db};
    QString m_post;
    QLabel* m_newPerson;
    QComboBox* m_list;
};
