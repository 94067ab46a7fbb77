/*
 * Drives the staff window and the duty-settings window the way a user would, with mouse clicks,
 * key presses, input-method commits and clipboard pastes, and checks both what the widgets show
 * and what the database holds. Each test builds its own TestEnv, and every window it opens is
 * handed env.context(). Message boxes do not block: env.answers queues the replies to the next
 * questions, and env.shown records every message, with env.last() being the newest. A second
 * Database connection on Paths::database() or env.context(), often wrapped in a MasterDataStore,
 * reads back what the windows wrote. Windows are shown and awaited with qWaitForWindowExposed
 * before any click, because the click positions come from live widget geometry.
 */
#include "TestSupport.h"
#include "core/masterdata/MasterDataStore.h"
#include "core/storage/Clock.h"
#include "core/storage/IniFile.h"
#include "gui/app/DutySettingsWindow.h"
#include "gui/masterdata/PostsPage.h"
#include "gui/masterdata/RotationPage.h"
#include "gui/masterdata/StaffWindow.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/Launcher.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>

// Widgets are found by object name through child<>(), so renaming a widget breaks these tests.
// Grid row 0 is the header, so data rows start at 1.
class MasterDataTest : public QObject {
    Q_OBJECT

    // Types as a user does: a click into the field, Ctrl+A, then the keys. Text that a Chinese input
    // method delivers (hanzi, "→") arrives as its commit; a line break in a text box is the Return key.
    static void typeInto(QWidget* edit, const QString& text) {
        // The click at (4,4) lands inside the field and gives it focus. Ctrl+A and Delete then
        // empty it, so the typed text replaces the old value instead of being appended, and typing
        // an empty string clears the field.
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        for (QChar c : text) {
            // In a QPlainTextEdit, Return inserts a line break. A QLineEdit takes no line break
            // from Return, which is why paste() is used for line breaks in one-line fields.
            if (c == u'\n') {
                QTest::keyClick(edit, Qt::Key_Return);
            } else if (c.unicode() < 0x80) {
                // An ASCII character goes through keyClick as its Latin-1 key, so shortcuts and
                // validators see real key events.
                QTest::keyClick(edit, c.toLatin1());
            } else {
                // A character outside ASCII is sent as a one-character input-method commit, one
                // event per character, as a Chinese input method would deliver it.
                QInputMethodEvent commit;
                commit.setCommitString(QString(c));
                QApplication::sendEvent(edit, &commit);
            }
        }
    }
    static void type(QWidget* w, const QString& name, const QString& text) {
        typeInto(child<QWidget>(w, name), text);
    }
    // Replaces a field's text by pasting, the way a line break gets into a one-line field.
    static void paste(QWidget* w, const QString& name, const QString& text) {
        // This works only on a QLineEdit and overwrites the application clipboard. Ctrl+A selects
        // the old text so that Ctrl+V replaces it.
        auto* e = child<QLineEdit>(w, name);
        QGuiApplication::clipboard()->setText(text);
        QTest::mouseClick(e, Qt::LeftButton, {}, QPoint(4, 4));
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    }
    static void click(QWidget* w, const QString& name) {
        QTest::mouseClick(child<QPushButton>(w, name), Qt::LeftButton);
    }
    // The click lands 8 pixels from the left edge and at mid-height, where the check or radio
    // indicator is drawn, instead of at the widget's centre. This works for check boxes and radio
    // buttons alike.
    static void clickBox(QWidget* w, const QString& name) {
        auto* box = child<QAbstractButton>(w, name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    // A click on the cell, where the user sees it.
    static void clickCell(CellGrid* grid, int row, int col) {
        QTableWidgetItem* item = grid->item(row, col);
        // Scrolling first keeps the item's visual rect inside the viewport. Without it, the click
        // could land off-screen on a row below the fold.
        grid->scrollToItem(item);
        // The click goes to the viewport at the cell's centre, so selection and cursor changes run
        // through the grid's own mouse handling.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualItemRect(item).center());
    }
    // Clicks the tick of each post item whose state differs from the wanted one.
    static void tickPosts(QWidget* w, const QList<int>& rows) {
        auto* list = child<QListWidget>(w, QStringLiteral("选择列表框1"));
        // The x position is the focus-frame margin plus half the indicator width. This aims at the
        // check indicator, where a click toggles the tick, and not at the text, where it would
        // only select the row. For example, a margin of 3 and an indicator width of 13 give x =
        // r.x() + 3 + 6.
        const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
        const int box = list->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, list);
        for (int i = 0; i < list->count(); ++i) {
            // Every row not listed is wanted unticked, so tickPosts(w, {}) clears all posts.
            const Qt::CheckState wanted = rows.contains(i) ? Qt::Checked : Qt::Unchecked;
            if (list->item(i)->checkState() == wanted)
                continue;
            list->scrollToItem(list->item(i));
            const QRect r = list->visualItemRect(list->item(i));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              QPoint(r.x() + margin + box / 2, r.center().y()));
            // A click that missed the indicator fails here, not later as a confusing save result.
            QCOMPARE(list->item(i)->checkState(), wanted);
        }
    }
    // Returns the list rows that are ticked, in row order.
    static QList<int> tickedPosts(QWidget* w) {
        auto* list = child<QListWidget>(w, QStringLiteral("选择列表框1"));
        QList<int> out;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->checkState() == Qt::Checked)
                out << i;
        return out;
    }
    // Fills the name, the coefficient (default "1") and a fixed allowance of 100, ticks exactly
    // the given post rows, and clicks add. It does not check the outcome, so callers read
    // env.last() themselves.
    static void addPerson(StaffWindow& w, const QString& name, const QList<int>& posts,
                          const QString& coefficient = QStringLiteral("1")) {
        type(&w, QStringLiteral("编辑框_姓名"), name);
        type(&w, QStringLiteral("编辑框_系数"), coefficient);
        type(&w, QStringLiteral("编辑框_固定补贴"), QStringLiteral("100"));
        tickPosts(&w, posts);
        click(&w, QStringLiteral("超级按钮_添加记录"));
    }
    static QString editorText(QWidget* w, const QString& name) { return child<QLineEdit>(w, name)->text(); }

private slots:
    // Esc closes a modal window as its × does.
    void escapeClosesModalWindow() {
        TestEnv env;
        // QPointer turns null once the window is deleted, which is how the test tells a real close
        // from a hide.
        QPointer<QWidget> w = Launcher::showModal(new StaffWindow(env.context()));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        auto* name = child<QLineEdit>(w, QStringLiteral("编辑框_姓名"));
        QTest::mouseClick(name, Qt::LeftButton, {}, QPoint(4, 4));
        // Focus arrives through the event loop, so the check retries until the field has it.
        QTRY_VERIFY(name->hasFocus());
        QTest::keyClick(name, Qt::Key_Escape);
        // The window must be deleted, not just hidden, and no other modal widget may be left
        // active.
        QTRY_VERIFY(!w); // closed and deleted, as by its ×
        QVERIFY(!QApplication::activeModalWidget());
    }

    // A thirty-character name can be read whole in the grid, and the editor shows its start.
    void staffLongNameReadable() {
        TestEnv env;
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QString longName =
            QStringLiteral("欧阳司马上官诸葛东方皇甫尉迟公羊澹台公冶宗政濮阳淳于单于太叔");
        // Guards the literal itself: the width check below only means something for a name of
        // exactly 30 characters.
        QCOMPARE(longName.size(), 30);
        // A second person gives the grid another row to click first.
        addPerson(w, QStringLiteral("李娜"), {1});
        addPerson(w, longName, {1});
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        int row = -1;
        for (int r = 1; r < grid->rowCount(); ++r)
            if (grid->text(r, 1) == longName)
                row = r;
        QVERIFY(row > 0);
        // Clicking another row first (row 2 if the long name sits on row 1, else row 1) makes the
        // next click a real row change, so the editor reloads.
        clickCell(grid, row == 1 ? 2 : 1, 1);
        clickCell(grid, row, 1);
        auto* name = child<QLineEdit>(&w, QStringLiteral("编辑框_姓名"));
        QCOMPARE(name->text(), longName);
        // Cursor position 0 means the editor scrolls to show the start of the name, not its end.
        QCOMPARE(name->cursorPosition(), 0);
        const QTableWidgetItem* cell = grid->item(row, 1);
        // The cell must be wider than the name's advance in the cell's own font, so the whole name
        // is readable.
        QVERIFY(grid->visualItemRect(cell).width() > QFontMetrics(cell->font()).horizontalAdvance(longName));
    }

    void staffAddModifyDelete() {
        TestEnv env;
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        // Only the header row exists at first. Column 9 is the posts column checked below.
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->text(0, 9), QStringLiteral("所参与的值班岗位"));
        // With no current row, modify shows nothing at all.
        click(&w, QStringLiteral("超级按钮_修改记录")); // no row: nothing
        QVERIFY(env.shown.isEmpty());

        // The apostrophe in the name checks that names reach the SQL without breaking quoting.
        addPerson(w, QStringLiteral("O'Brien"), {1, 4});
        QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录成功"));
        QVERIFY(child<QCheckBox>(&w, QStringLiteral("选择框2"))
                    ->isChecked()); // ticking a post ticks the duty box
        addPerson(w, QStringLiteral("王伟"), {1});
        // The same name twice is accepted, giving 3 people plus the header, so 4 rows.
        addPerson(w, QStringLiteral("王伟"), {1});
        QCOMPARE(grid->rowCount(), 4);
        QCOMPARE(grid->text(1, 1), QStringLiteral("O'Brien"));
        // Column 9 joins the names of the ticked posts with "、". Rows 1 and 4 of the post list are
        // these two posts.
        QCOMPARE(grid->text(1, 9), QStringLiteral("急诊检验、周末白班"));
        QVERIFY(grid->checked(1, 7));

        // A number field that is no number, an empty one, or an empty name writes nothing, and the message
        // says why on its second line.
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("1.2.3"));
        click(&w, QStringLiteral("超级按钮_添加记录"));
        QCOMPARE(env.last().text,
                 QStringLiteral("科室人员相关信息添加记录失败\n分配系数必须是数字（例如 1.5）"));
        type(&w, QStringLiteral("编辑框_系数"), QString());
        click(&w, QStringLiteral("超级按钮_添加记录"));
        QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录失败\n分配系数不能为空"));
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("1"));
        type(&w, QStringLiteral("编辑框_姓名"), QStringLiteral("  "));
        click(&w, QStringLiteral("超级按钮_添加记录"));
        QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录失败\n姓名不能为空"));
        QCOMPARE(grid->rowCount(), 4);

        // Ticking the duty box without posts is refused.
        tickPosts(&w, {});
        clickBox(&w, QStringLiteral("选择框2"));
        QVERIFY(child<QCheckBox>(&w, QStringLiteral("选择框2"))->isChecked());
        click(&w, QStringLiteral("超级按钮_添加记录"));
        QCOMPARE(env.last().text, QStringLiteral("请选择你参与的具体的值班岗位信息!"));

        // A separate connection named "check" on the same database file. Its open result is
        // discarded, and the store calls below verify it works.
        Database db(QStringLiteral("check"));
        static_cast<void>(db.open(Paths::database()));
        MasterDataStore store(db);
        // Orders for posts 2, 3 and 5 are set up front so the later modify can show which ones get
        // wiped. Post 3's order holds an unrelated entry.
        QVERIFY(store.saveRotation(2, QStringLiteral("O'Brien"), QStringLiteral("1")));
        QVERIFY(store.saveRotation(3, QStringLiteral("x"), QStringLiteral("9")));
        QVERIFY(store.saveRotation(5, QStringLiteral("O'Brien"), QStringLiteral("1")));

        // Moving to another person with typed values unsaved asks first. No keeps the typed values and
        // the cursor on the person being edited; Yes gives them up.
        env.answers = {MessageBox::No};
        clickCell(grid, 1, 1);
        QCOMPARE(env.last().text, QStringLiteral("〖王伟〗的修改还没有保存，要放弃这些修改吗？"));
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_姓名")), QStringLiteral("  "));
        QCOMPARE(grid->cursorRow(), 3);
        // Answering Yes discards the typed values and loads row 1 into the editor.
        env.answers = {MessageBox::Yes};
        clickCell(grid, 1, 1);
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_姓名")), QStringLiteral("O'Brien"));

        // A filter that would hide the person being edited asks too; No keeps the filter as it was.
        type(&w, QStringLiteral("编辑框_职务"), QStringLiteral("主任"));
        env.answers = {MessageBox::No};
        clickBox(&w, QStringLiteral("单选框_仅显示停用人员"));
        QVERIFY(child<QRadioButton>(&w, QStringLiteral("单选框_显示所有人员"))->isChecked());
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_职务")), QStringLiteral("主任"));
        // A filter that keeps the person keeps the typed values without a question.
        env.shown.clear();
        // The on-duty filter keeps the edited person, who is on duty, so no question is asked and
        // the typed title survives.
        clickBox(&w, QStringLiteral("单选框_显示值班人员"));
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_职务")), QStringLiteral("主任"));
        // Puts back the all-people filter and empties the typed title, so the modify below changes
        // only the coefficient.
        clickBox(&w, QStringLiteral("单选框_显示所有人员"));
        type(&w, QStringLiteral("编辑框_职务"), QString());

        // Unchanged posts: no order is wiped and no notice shown.
        clickCell(grid, 1, 1);
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_姓名")), QStringLiteral("O'Brien"));
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("1.5"));
        env.shown.clear();
        click(&w, QStringLiteral("超级按钮_修改记录"));
        // Exactly one message: with the posts unchanged there is no extra notice about wiped
        // orders.
        QCOMPARE(env.texts(), QStringList{QStringLiteral("科室人员相关信息修改成功!")});
        // Post 2's order survives because the posts did not change.
        QVERIFY(store.rotation(2).isSet());
        QCOMPARE(grid->text(1, 4), QStringLiteral("1.5"));

        // Moving from posts 2 and 5 to 2 and 3: the orders of 2, 3 and 5 are wiped, nothing else.
        clickCell(grid, 1, 1);
        // List row i stands for post ID i+1 here. The person moves from rows 1 and 4 (posts 2 and
        // 5) to rows 1 and 2 (posts 2 and 3).
        tickPosts(&w, {1, 2});
        env.shown.clear();
        click(&w, QStringLiteral("超级按钮_修改记录"));
        // The notice about wiped orders comes first, with its own title and flag 0, before the
        // success message.
        QCOMPARE(env.shown.first().title, QStringLiteral("信息："));
        QCOMPARE(env.shown.first().flag, 0);
        // Posts 2 and 5 are touched by the move and post 3 gains a member, so all three orders are
        // cleared.
        QVERIFY(!store.rotation(2).isSet() && !store.rotation(3).isSet() && !store.rotation(5).isSet());
        // Column 10 holds the person's ID. postIdsOf returns the post IDs run together, so posts 2
        // and 3 read "23".
        QCOMPARE(store.postIdsOf(grid->text(1, 10).toInt()), QStringLiteral("23"));

        // Delete asks first; Cancel keeps the person.
        clickCell(grid, 2, 1);
        // Cancel answers the delete question and keeps the row.
        env.answers = {MessageBox::Cancel};
        click(&w, QStringLiteral("超级按钮_删除记录"));
        QCOMPARE(env.last().text, QStringLiteral("你是否真的要删除〖王伟〗的相关信息?"));
        QCOMPARE(grid->rowCount(), 4);
        clickCell(grid, 2, 1);
        // With no answer left queued the delete goes through, and the success message and its
        // title are checked.
        click(&w, QStringLiteral("超级按钮_删除记录"));
        QCOMPARE(env.last().text, QStringLiteral("〖王伟〗的相关信息删除成功!"));
        QCOMPARE(env.last().title, QStringLiteral("朔岚软件友情提示;"));
        QCOMPARE(grid->rowCount(), 3);

        // A plain click at (5,5) on the radio button. The remaining two people are both active, so
        // only the header row is left.
        QTest::mouseClick(child<QWidget>(&w, QStringLiteral("单选框_仅显示停用人员")), Qt::LeftButton, {},
                          QPoint(5, 5));
        QCOMPARE(grid->rowCount(), 1);

        // Closing with typed values unsaved asks; No keeps the window open with them.
        type(&w, QStringLiteral("编辑框_姓名"), QStringLiteral("赵敏"));
        env.answers = {MessageBox::No};
        // close() returns false when the user answers No, and the window stays visible with the
        // typed name.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(env.last().text, QStringLiteral("编辑区域里输入的内容还没有保存，要放弃吗？"));
        env.answers = {MessageBox::Yes};
        QVERIFY(w.close());
    }

    // After an add the editor shows the person just added, so that the next one typed in starts from that
    // person's posts and a modify lands on that person, wherever the cursor stood before.
    // Two windows (or computers) on one person, post or order: the second save finds the row changed since it
    // was read and writes nothing, so the first one's change stays; its message says so.
    void secondSaveOfAChangedRowIsRefused() {
        TestEnv env;
        // env.ready is checked before opening connections on env.context().
        QVERIFY(env.ready);
        // Two connections with different names stand for two windows or computers writing the same
        // rows.
        Database first(QStringLiteral("first"));
        Database second(QStringLiteral("second"));
        QVERIFY(first.open(env.context()) && second.open(env.context()));
        MasterDataStore a(first);
        MasterDataStore b(second);
        StaffRecord person;
        person.name = QStringLiteral("李娜");
        person.coefficient = 1;
        person.onDuty = true;
        person.postIds = QStringLiteral("1");
        int id = 0;
        // addStaff reports the new ID, which is put into post 1's order so there is an order for
        // B's change to empty.
        QVERIFY(a.addStaff(person, &id));
        QVERIFY(a.saveRotation(1, QStringLiteral("李娜"), QString::number(id)));

        // A's snapshot of the person, the post and the order, taken before B writes. Every later
        // write by A passes these as what it read.
        const StaffRecord readByA = a.staff(StaffFilter::All).constFirst();
        const PostRecord postReadByA = a.posts(false).constFirst();
        const QString orderReadByA = a.rotation(1).ids;

        StaffRecord changedByB = b.staff(StaffFilter::All).constFirst();
        changedByB.coefficient = 2.5;
        changedByB.postIds = QStringLiteral("2"); // leaves post 1: its order is emptied
        // B passes the post IDs it read ("1") and a fresh read as its baseline, so its write is
        // accepted. Moving off post 1 empties post 1's order.
        QVERIFY(b.modifyStaff(changedByB, QStringLiteral("1"), b.staff(StaffFilter::All).constFirst()));
        PostRecord postByB = b.posts(false).constFirst();
        postByB.fee = 99;
        QVERIFY(b.updatePost(postByB, b.posts(false).constFirst()));

        StaffRecord changedByA = readByA;
        changedByA.title = QStringLiteral("主管技师");
        // A's baseline no longer matches the stored row, so the modify writes nothing and
        // changedElsewhere() reports why.
        QVERIFY(!a.modifyStaff(changedByA, readByA.postIds, readByA));
        QVERIFY(a.changedElsewhere());
        // The refusal names what the other writer stored.
        QVERIFY2(first.lastError().contains(QStringLiteral("李娜：系数 1 → 2.5；值班岗位 ")),
                 qPrintable(first.lastError()));
        PostRecord postByA = postReadByA;
        postByA.notes = QStringLiteral("夜班注意交接");
        // The post update is refused the same way, and its message carries B's fee of 99.
        QVERIFY(!a.updatePost(postByA, postReadByA));
        QVERIFY(a.changedElsewhere());
        QVERIFY2(first.lastError().contains(QStringLiteral("99")), qPrintable(first.lastError()));
        // The order A read was emptied by B's post change, so saving against it is refused. The
        // message is built by changedElsewhereText from a description of the emptied order.
        QVERIFY(!a.saveRotation(1, QStringLiteral("李娜"), QString::number(id), orderReadByA));
        QVERIFY(a.changedElsewhere());
        QCOMPARE(first.lastError(),
                 MasterDataStore::changedElsewhereText(QStringLiteral("值班顺序已清空（未设置）")));

        // B's changes stand; A's wrote nothing, the emptied order stays empty.
        const StaffRecord stored = b.staff(StaffFilter::All).constFirst();
        QCOMPARE(stored.coefficient, 2.5);
        QCOMPARE(stored.title, QString());
        QCOMPARE(b.posts(false).constFirst().fee, 99.0);
        QCOMPARE(b.posts(false).constFirst().notes, QString());
        QVERIFY(!b.rotation(1).isSet());

        // Read afresh, A's change goes through.
        const StaffRecord fresh = a.staff(StaffFilter::All).constFirst();
        changedByA = fresh;
        changedByA.title = QStringLiteral("主管技师");
        QVERIFY(a.modifyStaff(changedByA, fresh.postIds, fresh));

        // Through the window: the refusal is shown and the editor shows the stored person.
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The window's editor was filled before this change by B, so the window's next save
        // compares against a stale row.
        StaffRecord third = b.staff(StaffFilter::All).constFirst();
        const StaffRecord thirdRead = third;
        third.duty = QStringLiteral("组长");
        QVERIFY(b.modifyStaff(third, third.postIds, thirdRead));
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("3"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        // The window prefixes its own failure line to the store's refusal text, which names the
        // changed duty.
        QCOMPARE(env.last().text,
                 QStringLiteral("科室人员相关信息修改失败!\n") +
                     MasterDataStore::changedElsewhereText(QStringLiteral("李娜：职务 （空） → 组长")));
        // After the refusal the editor reloads the stored person: the new duty, and the stored
        // coefficient instead of the typed 3.
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_职务")), QStringLiteral("组长"));
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_系数")), QStringLiteral("2.5"));
        QCOMPARE(b.staff(StaffFilter::All).constFirst().coefficient, 2.5);
    }

    void staffAddShowsNewPerson() {
        TestEnv env;
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        const QString name = QStringLiteral("编辑框_姓名");
        addPerson(w, QStringLiteral("甲"), {0});
        addPerson(w, QStringLiteral("乙"), {1});
        // After an add the cursor moves to the new person's row and the editor shows that person
        // and their posts.
        QCOMPARE(grid->cursorRow(), 2);
        QCOMPARE(grid->text(2, 1), QStringLiteral("乙"));
        QCOMPARE(editorText(&w, name), QStringLiteral("乙"));
        QCOMPARE(tickedPosts(&w), QList<int>{1});

        clickCell(grid, 1, 1);
        QCOMPARE(editorText(&w, name), QStringLiteral("甲"));
        // Although the cursor was on row 1 before, the add moves it to the new person on row 3 and
        // ticks only that person's post.
        addPerson(w, QStringLiteral("丙"), {2}, QStringLiteral("1.5"));
        QCOMPARE(grid->cursorRow(), 3);
        QCOMPARE(grid->text(3, 1), QStringLiteral("丙"));
        QCOMPARE(tickedPosts(&w), QList<int>{2});
        type(&w, QStringLiteral("编辑框_系数"), QStringLiteral("2"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息修改成功!"));
        // The modify lands on the person just added, not on the one selected before the add, and
        // the cursor stays on that person.
        QCOMPARE(grid->cursorRow(), 3); // the modified person stays chosen
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(Paths::database()));
        // Coefficients are read back by name to prove which row the modify changed.
        const QString coefficientOf = QStringLiteral("SELECT 系数 FROM 人员信息 WHERE 姓名=?");
        QCOMPARE(db.value(coefficientOf, {QStringLiteral("甲")}).toDouble(), 1.0);
        QCOMPARE(db.value(coefficientOf, {QStringLiteral("丙")}).toDouble(), 2.0);

        // A filter that would hide the new person gives way to "显示所有人员".
        clickBox(&w, QStringLiteral("单选框_仅显示停用人员"));
        // All people are active, so the inactive-only filter shows only the header.
        QCOMPARE(grid->rowCount(), 1);
        addPerson(w, QStringLiteral("丁"), {0});
        QVERIFY(child<QRadioButton>(&w, QStringLiteral("单选框_显示所有人员"))->isChecked());
        // Adding switches the filter to all people so the new person is visible: four people plus
        // the header.
        QCOMPARE(grid->rowCount(), 5);
        QCOMPARE(grid->text(grid->cursorRow(), 1), QStringLiteral("丁"));
        QCOMPARE(editorText(&w, name), QStringLiteral("丁"));
    }

    // A name is one item of a rotation's arrow-joined list; duty and title are held to the same rule.
    void staffTextsThatWouldSplitAnOrder_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        // Line breaks cannot be typed into a one-line field, so those rows are pasted instead.
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        QTest::addColumn<QString>("kept");
        const QString nameRefused = QStringLiteral("姓名里不能有“→”符号，也不能换行，请改正后再保存!");
        QTest::newRow("arrow in the name")
            << "编辑框_姓名" << QStringLiteral("甲→乙") << false << nameRefused << QString();
        QTest::newRow("line break in the name")
            << "编辑框_姓名" << QStringLiteral("甲\n乙") << true << nameRefused << QString();
        QTest::newRow("arrow in the duty")
            << "编辑框_职务" << QStringLiteral("主任→副主任") << false
            << QStringLiteral("职务里不能有“→”符号，也不能换行，请改正后再保存!") << QString();
        QTest::newRow("line break in the title")
            << "编辑框_职称" << QStringLiteral("主管\r\n技师") << true
            << QStringLiteral("职称里不能有“→”符号，也不能换行，请改正后再保存!") << QString();
        // Both the ASCII spaces and the ideographic space U+3000 are trimmed before storing.
        QTest::newRow("blanks around the name are dropped") << "编辑框_姓名" << QStringLiteral("  王伟\u3000")
                                                            << false << QString() << QStringLiteral("王伟");
    }
    void staffTextsThatWouldSplitAnOrder() {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, pasted);
        QFETCH(QString, refusal);
        QFETCH(QString, kept);
        TestEnv env;
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        addPerson(w, QStringLiteral("张三"), {0});
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(Paths::database()));
        // The column name is the part of the object name after the underscore, e.g. "编辑框_姓名" gives
        // "姓名".
        const QString column = field.mid(field.indexOf(u'_') + 1);
        const QString stored = QStringLiteral("SELECT %1 FROM 人员信息 ORDER BY ID").arg(column);

        if (pasted)
            paste(&w, field, text);
        else
            type(&w, field, text);
        // Confirms the forbidden text really sits in the field, so a refusal comes from the save
        // check and not from input filtering.
        QCOMPARE(editorText(&w, field), text); // the text reached the field as it is
        click(&w, QStringLiteral("超级按钮_添加记录"));
        if (!refusal.isEmpty()) {
            QCOMPARE(env.last().text, refusal);
            QCOMPARE(env.last().title, QStringLiteral("朔岚软件友情提示:"));
            // A refused add leaves only the first person in the table.
            QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 人员信息")).toInt(), 1);
            // The same text is refused on modify too: the stored name is unchanged and duty and
            // title stay empty.
            click(&w, QStringLiteral("超级按钮_修改记录"));
            QCOMPARE(env.last().text, refusal);
            QCOMPARE(db.value(QStringLiteral("SELECT 姓名 FROM 人员信息")).toString(),
                     QStringLiteral("张三"));
            QCOMPARE(
                db.value(QStringLiteral("SELECT count(*) FROM 人员信息 WHERE 职务='' AND 职称=''")).toInt(),
                1);
        } else {
            QCOMPARE(env.last().text, QStringLiteral("科室人员相关信息添加记录成功"));
            Database::Rows q = db.select(stored);
            // Rows are ordered by ID, so the second row read is the person just added.
            QVERIFY(q.next() && q.next());
            QCOMPARE(q.value(0).toString(), kept);
            QCOMPARE(editorText(&w, field), kept);
        }
    }

    // Duty days and their fees must keep pointing at somebody.
    void staffWithDutyDaysIsNotDeleted() {
        TestEnv env;
        StaffWindow w(env.context());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格1"));
        addPerson(w, QStringLiteral("甲"), {0, 1});
        addPerson(w, QStringLiteral("乙"), {0});
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(Paths::database()));
        const int id = db.value(QStringLiteral("SELECT ID FROM 人员信息 WHERE 姓名='甲'")).toInt();
        // Two posts on one date count as one day.
        for (const auto& [date, post] : {std::pair{"2026-03-01", 1}, {"2026-03-01", 2}, {"2026-03-02", 1}})
            QVERIFY(db.exec(QStringLiteral("INSERT INTO 值班表 (日期,值班岗位ID,人员信息ID) VALUES (?,?,?)"),
                            {QString::fromLatin1(date), post, id}));

        clickCell(grid, 1, 1);
        env.shown.clear();
        click(&w, QStringLiteral("超级按钮_删除记录"));
        QCOMPARE(env.texts(),
                 QStringList{QStringLiteral(
                     "〖甲〗已有2天的值班记录，不能删除：删除后这些值班记录和值班费用就找不到对应的人了。\n"
                     "如此人不再使用，请勾选“停止使用本人信息”后点击“修改记录”。")});
        QCOMPARE(env.last().flag, 48);
        QCOMPARE(grid->rowCount(), 3);
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 人员信息 WHERE ID=?"), {id}).toInt(), 1);
        // The storage holds to it as well.
        MasterDataStore store(db);
        // MasterDataStore refuses the delete on its own, not only the window.
        QVERIFY(!store.deleteStaff(id));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 人员信息 WHERE ID=?"), {id}).toInt(), 1);

        clickCell(grid, 2, 1);
        env.shown.clear();
        click(&w, QStringLiteral("超级按钮_删除记录"));
        // A person with no duty days gets the usual confirmation and then the success message.
        QCOMPARE(env.texts(), (QStringList{QStringLiteral("你是否真的要删除〖乙〗的相关信息?"),
                                           QStringLiteral("〖乙〗的相关信息删除成功!")}));
        QCOMPARE(grid->rowCount(), 2);
    }

    // The texts placed by hand fit the room they are given, inside the page the user sees.
    void handPlacedTextsFit_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("label");
        QTest::newRow("posts: vertical notes label")
            << int(DutySettingsWindow::PostsTab) << QStringLiteral("标签_值班注意事项");
        QTest::newRow("rotation: instructions")
            << int(DutySettingsWindow::RotationTab) << QStringLiteral("标签_操作提示");
    }
    void handPlacedTextsFit() {
        QFETCH(int, tab);
        QFETCH(QString, label);
        TestEnv env;
        DutySettingsWindow w(env.context(), QStringLiteral("值班设置"), DutySettingsWindow::Page(tab));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* l = child<QLabel>(&w, label);
        QVERIFY(l && l->isVisible());
        // The label's size hint must fit inside the size it was given, or its text is cut off. The
        // failure message shows both sizes.
        const QSize need = l->sizeHint();
        QVERIFY2(need.height() <= l->height() && need.width() <= l->width(),
                 qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                .arg(need.width())
                                .arg(need.height())
                                .arg(l->width())
                                .arg(l->height())));
        // The label must sit wholly inside its parent's rect.
        QVERIFY(l->parentWidget()->rect().contains(l->geometry()));
        // No visible direct sibling may overlap the label. A failure names the overlapping widget.
        for (QWidget* other : l->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != l && other->isVisible())
                QVERIFY2(!other->geometry().intersects(l->geometry()), qPrintable(other->objectName()));
    }

    void settingsOpeningAndPosts() {
        TestEnv env;
        {
            // This window is never shown. Its title and main heading both come from the title
            // argument, and the page argument picks tab index 1.
            DutySettingsWindow w(env.context(), QStringLiteral("值班顺序设置"),
                                 DutySettingsWindow::RotationTab);
            QCOMPARE(w.windowTitle(), QStringLiteral("值班顺序设置"));
            QCOMPARE(child<QLabel>(&w, QStringLiteral("标签_主标题"))->text(),
                     QStringLiteral("值班顺序设置"));
            QCOMPARE(child<QTabWidget>(&w, QStringLiteral("高级选择夹2"))->currentIndex(), 1);
            auto* years = child<QComboBox>(&w, QStringLiteral("组合框_年度"));
            // The year box lists ten years and starts on the current year.
            QCOMPARE(years->count(), 10);
            QCOMPARE(years->currentText().toInt(), QDate::currentDate().year());
            // Index -1 means no post is chosen yet.
            QCOMPARE(child<QComboBox>(&w, QStringLiteral("组合框_值班岗位"))->currentIndex(), -1);
        }
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::PostsTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_值班模式"));
        // The header plus all nine posts, because the enabled-only setting is off.
        QCOMPARE(grid->rowCount(), 10);                 // all nine posts without the setting
        click(&w, QStringLiteral("超级按钮_修改记录")); // no post chosen yet: nothing
        QVERIFY(env.shown.isEmpty());
        clickCell(grid, 3, 1);
        type(&w, QStringLiteral("编辑框_值班岗位"), QStringLiteral("夜班 'A'"));
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("25.5"));
        // The post on row 3 was enabled, so this click disables it, as column 5 confirms after the
        // save.
        clickBox(&w, QStringLiteral("选择框_启用否"));
        // The Return in the notes becomes a line break, which must survive the save.
        type(&w, QStringLiteral("编辑框_注意事项"), QStringLiteral("第一行\n第二行"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        QCOMPARE(grid->text(3, 1), QStringLiteral("夜班 'A'"));
        QCOMPARE(grid->text(3, 2), QStringLiteral("25.5"));
        QVERIFY(!grid->checked(3, 5));
        // A fee of "-" is refused, so the stored fee stays 25.5.
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("-"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QVERIFY(env.last().text.startsWith(QStringLiteral("值班岗位及值班费用信息修改失败!")));
        // Leaving and reselecting row 3 reloads the editor from storage: the notes keep their line
        // break and the fee is the saved 25.5, not "-".
        clickCell(grid, 1, 1);
        clickCell(grid, 3, 1);
        QCOMPARE(child<QPlainTextEdit>(&w, QStringLiteral("编辑框_注意事项"))->toPlainText(),
                 QStringLiteral("第一行\n第二行"));
        QCOMPARE(child<QLineEdit>(&w, QStringLiteral("编辑框_值班费用"))->text(), QStringLiteral("25.5"));

        clickBox(&w, QStringLiteral("选择框_显示控制"));
        // The display toggle is stored as the setting 启用控制 with value "1".
        QCOMPARE(readSetting(QStringLiteral("启用控制"), QStringLiteral("数值")), QStringLiteral("1"));
        QCOMPARE(grid->rowCount(), 6); // the delivered database enables six posts; one was just disabled
    }

    // A modify writes the post the editor shows, however a refill of the grid moved the rows.
    void postsModifyFollowsTheEditor() {
        TestEnv env;
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::PostsTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_值班模式"));
        const QString name = QStringLiteral("编辑框_值班岗位");
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(Paths::database()));
        // Reads one post's name, fee and enabled flag by ID as a single line, or an empty string
        // if no such post exists.
        const auto post = [&db](int id) {
            Database::Rows q =
                db.select(QStringLiteral("SELECT 值班岗位,值班费用,启用否 FROM 值班岗位 WHERE ID=?"), {id});
            return q.next() ? QStringLiteral("%1 %2 %3")
                                  .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                            : QString();
        };

        // Disabling a post, then showing enabled posts only: the post leaves the grid and the editor.
        clickCell(grid, 4, 1);
        QCOMPARE(editorText(&w, name), QStringLiteral("输血科值班"));
        clickBox(&w, QStringLiteral("选择框_启用否"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        clickBox(&w, QStringLiteral("选择框_显示控制"));
        QCOMPARE(grid->text(4, 1), QStringLiteral("周末白班"));
        QCOMPARE(editorText(&w, name), QString());
        env.shown.clear();
        // With the editor cleared, modify does nothing and posts 4 and 5 keep their stored values.
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QVERIFY(env.shown.isEmpty());
        QCOMPARE(post(5), QStringLiteral("周末白班 80 1"));
        QCOMPARE(post(4), QStringLiteral("输血科值班 50 0"));

        // A post that stays in the grid keeps the cursor, on whatever row it lands, and unsaved typing.
        clickBox(&w, QStringLiteral("选择框_显示控制"));
        QCOMPARE(grid->rowCount(), 10);
        clickCell(grid, 5, 1);
        QCOMPARE(editorText(&w, name), QStringLiteral("周末白班"));
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("90"));
        // With post 4 hidden the post on row 5 moves up to row 4. The cursor follows it, and the
        // unsaved fee of 90 stays in the editor.
        clickBox(&w, QStringLiteral("选择框_显示控制"));
        QCOMPARE(grid->cursorRow(), 4);
        QCOMPARE(grid->text(4, 1), QStringLiteral("周末白班"));
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_值班费用")), QStringLiteral("90"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        // The save writes post 5, the post in the editor, and not post 6, which now sits on the
        // row the cursor used to mark.
        QCOMPARE(post(5), QStringLiteral("周末白班 90 1"));
        QCOMPARE(post(6), QStringLiteral("节假日值班 100 1"));
        QCOMPARE(grid->text(4, 2), QStringLiteral("90"));
    }

    // A changed fee takes effect on the day the page asks for (the first of next month unless changed);
    // the duties before it keep their amounts, and the page lists every amount with its day.
    void feeChangeTakesEffectOnItsDay() {
        // Fixes today's date for the whole test and puts it back on every exit, including an early
        // return from a failed check.
        struct TodayIs {
            TodayIs() { Clock::setToday(QDate(2026, 3, 15)); }
            ~TodayIs() { Clock::setToday({}); }
        } today;
        TestEnv env;
        DutySettingsWindow w(env.context(), QStringLiteral("值班岗位设置"), DutySettingsWindow::PostsTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(&w, QStringLiteral("高级表格_值班模式"));
        auto* history = child<QListWidget>(&w, QStringLiteral("列表框_费用历史"));
        const auto line = [history](int row) { return history->item(row)->text(); };
        auto* from = child<QDateEdit>(&w, QStringLiteral("日期框_执行日期"));
        // The effective date defaults to the first of next month: 2026-03-15 gives 2026-04-01.
        QCOMPARE(from->date(), QDate(2026, 4, 1));
        Database db(QStringLiteral("check"));
        QVERIFY(db.open(env.context()));
        // Lists post 1's dated amounts in date order. Amounts are stored in hundredths, so a fee
        // of 60 appears as 6000.
        const auto dated = [&db] {
            QStringList out;
            for (auto q = db.select(QStringLiteral("SELECT 执行日期,值班费用_分,奖金提取_分 FROM 岗位费用 "
                                                   "WHERE 值班岗位ID=1 ORDER BY 执行日期"));
                 q.next();)
                out << QStringLiteral("%1 %2 %3")
                           .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            return out;
        };

        clickCell(grid, 1, 1);
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_值班岗位")), QStringLiteral("检验夜班"));
        QCOMPARE(history->count(), 1);
        // A post that was never changed has one amount, in force from 1900.
        QCOMPARE(line(0), QStringLiteral("1900年1月1日起：值班费用 60，奖金提取 20"));

        // More than two decimals is no amount of money: refused with the reason, nothing written.
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("90.555"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QVERIFY(env.last().text.startsWith(QStringLiteral("值班岗位及值班费用信息修改失败!\n")));
        QCOMPARE(dated(), QStringList{QStringLiteral("1900-01-01 6000 2000")});

        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("90"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        // The new fee is stored as a second row from 2026-04-01 (9000), with the bonus of 20
        // carried over as 2000.
        QCOMPARE(dated(), QStringList({QStringLiteral("1900-01-01 6000 2000"),
                                       QStringLiteral("2026-04-01 9000 2000")}));
        QCOMPARE(grid->text(1, 2), QStringLiteral("90"));
        QCOMPARE(history->count(), 2);
        // The history lists the newest date first.
        QCOMPARE(line(0), QStringLiteral("2026年4月1日起：值班费用 90，奖金提取 20"));
        QCOMPARE(line(1), QStringLiteral("1900年1月1日起：值班费用 60，奖金提取 20"));
        // The operation log records the old and new fee together with the day it takes effect.
        QVERIFY(db.value(QStringLiteral("SELECT 内容 FROM 操作记录 WHERE 类别='修改岗位'"))
                    .toString()
                    .endsWith(QStringLiteral("值班费用：60 → 90（2026年4月1日起执行）")));

        // A month earlier, by the keys on the month: an amount between the old and the newest. The post
        // still shows its newest amount.
        from->setFocus();
        // Key_Down on the month section steps April back to March, as a user would, instead of
        // calling setDate.
        from->setCurrentSection(QDateTimeEdit::MonthSection);
        QTest::keyClick(from, Qt::Key_Down);
        QCOMPARE(from->date(), QDate(2026, 3, 1));
        type(&w, QStringLiteral("编辑框_值班费用"), QStringLiteral("70.5"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        QCOMPARE(env.last().text, QStringLiteral("值班岗位及值班费用信息修改成功!"));
        QCOMPARE(dated(),
                 QStringList({QStringLiteral("1900-01-01 6000 2000"), QStringLiteral("2026-03-01 7050 2000"),
                              QStringLiteral("2026-04-01 9000 2000")}));
        // The editor and the grid still show the amount with the latest date (90), not the one
        // just entered for March.
        QCOMPARE(editorText(&w, QStringLiteral("编辑框_值班费用")), QStringLiteral("90"));
        // 70.5 is stored as 7050 and appears in the history between the two older lines.
        QCOMPARE(line(1), QStringLiteral("2026年3月1日起：值班费用 70.5，奖金提取 20"));

        // Only the name changed: no new amounts.
        type(&w, QStringLiteral("编辑框_值班岗位"), QStringLiteral("检验夜班A"));
        click(&w, QStringLiteral("超级按钮_修改记录"));
        // A change to the name alone adds no dated amount.
        QCOMPARE(dated().size(), 3);
    }

    void rotationOrder() {
        TestEnv env;
        {
            StaffWindow staff(env.context());
            staff.show();
            QVERIFY(QTest::qWaitForWindowExposed(&staff));
            addPerson(staff, QStringLiteral("王伟"), {0});
            addPerson(staff, QStringLiteral("王伟"), {0});
            addPerson(staff, QStringLiteral("李娜"), {0, 1});
        }
        DutySettingsWindow w(env.context(), QStringLiteral("值班顺序设置"), DutySettingsWindow::RotationTab);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* grid = child<CellGrid>(w.rotationPage(), QStringLiteral("高级表格1"));
        auto* text = child<QPlainTextEdit>(w.rotationPage(), QStringLiteral("编辑框_值班顺序"));
        // Post 1 has no order yet, so the text box shows the prompt to set one.
        QCOMPARE(text->toPlainText(),
                 QStringLiteral("【检验夜班】还没设置排班顺序,请在排班列表中设置后选择〖保存值班人员顺序〗"));
        // The header plus the three people on post 1.
        QCOMPARE(grid->rowCount(), 4);
        // 按钮2 saves the order shown in the grid. Two people with the same name but different IDs
        // are accepted.
        click(w.rotationPage(), QStringLiteral("按钮2")); // two different 王伟 can stand in one order
        QCOMPARE(env.last().text, QStringLiteral("你所设置值班人员排班顺序已成功保存!"));
        Database db(QStringLiteral("check"));
        static_cast<void>(db.open(Paths::database()));
        MasterDataStore store(db);
        // The order is stored twice, as names and as IDs, each joined by "→".
        QCOMPARE(store.rotation(1).names, QStringLiteral("王伟→王伟→李娜"));
        QCOMPARE(store.rotation(1).ids, QStringLiteral("1→2→3"));

        // Choosing the same person twice is refused and changes nothing.
        QVERIFY(chooseFromList(grid, 3, 1, 0));
        QCOMPARE(grid->text(3, 1), QStringLiteral("王伟"));
        QCOMPARE(grid->text(3, 2), QStringLiteral("1"));
        click(w.rotationPage(), QStringLiteral("按钮2"));
        // Saving a grid that lists an ID twice is refused. The stored IDs stay as before and the
        // 值班顺序 table still has one row.
        QCOMPARE(env.last().text, QStringLiteral("检测到重复的值班人员信息，请检查！"));
        QCOMPARE(store.rotation(1).ids, QStringLiteral("1→2→3"));
        QCOMPARE(db.value(QStringLiteral("SELECT count(*) FROM 值班顺序")).toInt(), 1);
    }
};

// QTEST_MAIN builds a full application object, which these widget tests need.
QTEST_MAIN(MasterDataTest)
#include "tst_masterdata.moc"
