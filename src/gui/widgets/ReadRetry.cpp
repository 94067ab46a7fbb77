#include "ReadRetry.h"

#include "MessageBox.h"

namespace ReadRetry {
const QString kFailed = QStringLiteral("读取%1失败，窗口中没有显示这些数据（这不表示没有数据）。\n"
                                       "原因：%2\n\n是否重试？选择“否”，窗口不显示这些数据。");

bool run(Database& db, const AppContext& context, const QString& what, const std::function<void()>& reads) {
    for (;;) {
        QString why;
        // A connection that could not be made, or that broke and could not be made again, is opened anew.
        if (!db.isOpen() && !db.open(context)) {
            why = db.lastError();
        } else {
            const ReadCheck check(db);
            reads();
            if (!check.failed())
                return true;
            why = db.lastError();
        }
        if (why.isEmpty())
            why = QStringLiteral("数据库没有回应");
        if (!MessageBox::question(kFailed.arg(what, why)))
            return false;
    }
}
} // namespace ReadRetry
