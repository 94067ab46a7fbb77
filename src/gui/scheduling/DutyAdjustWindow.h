#pragma once
#include "core/scheduling/DutyStore.h"
#include "core/storage/AppContext.h"
#include "gui/widgets/ChoiceBox.h"

#include <QDate>
#include <QSet>
#include <QWidget>

class QLabel;
class QLineEdit;

// Replaces the person of one duty day with another person of the post's rotation.
class DutyAdjustWindow : public QWidget {
    Q_OBJECT
public:
    DutyAdjustWindow(const AppContext& context, int postId, const QString& postName, const QDate& day,
                     const QString& currentPerson, QWidget* parent = nullptr);
    QComboBox* personList() const { return m_list; }

signals:
    // The new person as the calendar writes them: "张伟（ID 4）" where the name is shared.
    void adjusted(const QString& newPerson);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void personChosen(int index);

    Database m_db{QStringLiteral("adjust")};
    DutyStore m_store{m_db};
    int m_postId;
    QString m_post;
    QDate m_day;
    int m_recorded = 0; // the day's person when the window opened: a change by anyone else since is refused
    QLabel* m_oldPerson = nullptr;
    QLabel* m_newPerson;
    QLineEdit* m_reason;
    ChoiceBox* m_list;
    QSet<QString> m_sharedNames; // names more than one person of the department holds
    bool m_done = false;
};
