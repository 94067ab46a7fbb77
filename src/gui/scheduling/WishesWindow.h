#pragma once
#include "core/scheduling/WishStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QSet>
#include <QWidget>

class QComboBox;
class QTableWidget;

// 个人意愿: the days people would rather not stand a duty (希望不排) or would like to (希望排), one month at
// a time. The fair month meets them where the rules and the year's fairness allow.
class WishesWindow : public QWidget {
    Q_OBJECT
public:
    explicit WishesWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    void monthChosen();
    void fillDays();
    bool refresh();
    void addWish();
    void removeWish();

    AppContext m_context;
    Database m_db{QStringLiteral("wishes")};
    WishStore m_store{m_db};
    QComboBox* m_year;
    QComboBox* m_month;
    QComboBox* m_person;
    QComboBox* m_day;
    QComboBox* m_kind;
    QTableWidget* m_list;
    QList<WishEntry> m_shown;
    QSet<QString> m_sharedNames;
};
