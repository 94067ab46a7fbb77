#pragma once
#include "core/scheduling/RestRuleStore.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"

#include <QHash>
#include <QWidget>

class QSpinBox;

// 排班规则: the rest rules the fair month keeps (a rest after a duty of a chosen post, a monthly cap, a
// gap between two duties; 0 turns each off), and the order in which it balances the year's duties.
class RestRulesWindow : public QWidget {
    Q_OBJECT
public:
    explicit RestRulesWindow(const AppContext& context, QWidget* parent = nullptr);

private:
    void save();

    AppContext m_context;
    Database m_db{QStringLiteral("restRules")};
    RestRuleStore m_store{m_db};
    QHash<int, QSpinBox*> m_after; // post ID → its rest
    QSpinBox* m_max = nullptr;
    QSpinBox* m_gap = nullptr;
    FairRota::Rules m_loaded; // as read: the rests of posts not listed here are kept
    bool m_read = false;
};
