/*
 * Tests the CellGrid table widget and its neighbours: Qt's file dialog under the installed Chinese
 * translations, PDF export through GridExport, Launcher's modal windows and the bar chart's axis
 * ticks. Each slot builds its own grid, drives it with QTest mouse, key and wheel events, and
 * checks cells, flags, spans, signals and geometry. Slots ending in _data fill rows that QTest
 * runs through the slot of the same name without that suffix. Slots that click or measure geometry
 * show the widget and wait until it is exposed before any input, because visual rectangles and hit
 * tests need a laid-out window.
 */
#include "TestSupport.h"
#include "gui/widgets/BarChart.h"
#include "gui/widgets/CellGrid.h"
#include "gui/widgets/GridExport.h"
#include "gui/widgets/Launcher.h"
#include "gui/widgets/QtTexts.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTranslator>

// Test slots run in declaration order in one process, so any slot that changes application-wide
// state, such as translators or the default locale, puts it back before it returns.
class CellGridTest : public QObject {
    Q_OBJECT

    static void clickCell(CellGrid& grid, int row, int col) {
        // Scrolling first is needed because visualRect of a row outside the viewport lies outside
        // it, and a click there would miss the cell.
        const QModelIndex index = grid.model()->index(row, col);
        grid.scrollTo(index);
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualRect(index).center());
    }
private slots:
    // Qt's own file dialog, as the program shows it, names folders and files and labels its fields in
    // Chinese.
    void fileDialogSpeaksChinese() {
        // The returned translators are kept so the slot can remove exactly these at its end.
        const QList<QTranslator*> translators = QtTexts::install(*qApp);
        QCOMPARE(translators.size(), 2); // the shipped translation was found, and the fill-in
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("月报")));
        QFileDialog dialog(nullptr, QStringLiteral("导出表格"), dir.path());
        // Only Qt's own widget dialog has a QFileSystemModel and QLabel children to inspect; a
        // native dialog would have neither.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        QVERIFY(model);
        const QModelIndex folder = model->index(dir.filePath(QStringLiteral("月报")));
        // QTRY is needed because QFileSystemModel fills in asynchronously; column 2 of that model
        // is the file type column.
        QTRY_COMPARE(model->data(folder.siblingAtColumn(2)).toString(), QStringLiteral("文件夹"));
        QStringList labels;
        for (const QLabel* l : dialog.findChildren<QLabel*>())
            labels << l->text();
        // Either the ASCII or the full-width colon is accepted; on failure every label text is
        // printed, joined by '|'.
        QVERIFY2(labels.contains(QStringLiteral("查找范围:")) ||
                     labels.contains(QStringLiteral("查找范围：")),
                 qPrintable(labels.join(QLatin1Char('|'))));
        // Removing the translators and resetting the default locale keeps the later slots in this
        // process untranslated.
        for (QTranslator* t : translators)
            QCoreApplication::removeTranslator(t);
        QLocale::setDefault(QLocale::c());
    }

    // A printed table's names can be searched and copied: the PDF's text reads 黄 and 月, not the radicals
    // the font draws with the same glyphs.
    void pdfTextIsSearchable() {
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        // A missing pdftotext makes the slot fail rather than skip.
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils) is missing: run scripts/setup");
        QTemporaryDir dir;
        QTextDocument doc;
        doc.setDefaultFont(QFont(QStringLiteral("Noto Sans CJK SC"), 11));
        doc.setHtml(
            QStringLiteral("<table><tr><td>黄桂英</td><td>马丽</td></tr></table><p>2027年1月 检验夜班</p>"));
        const QString pdf = dir.filePath(QStringLiteral("月.pdf"));
        QString error;
        QVERIFY2(GridExport::toPdf(doc, pdf, &error), qPrintable(error));
        QProcess p;
        // Passing "-" as the output file makes pdftotext write the text to standard output, where
        // it is read below.
        p.start(pdftotext, {pdf, QStringLiteral("-")});
        // The slot fails if pdftotext takes longer than 20 seconds.
        QVERIFY(p.waitForFinished(20000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& wanted :
             {QStringLiteral("黄桂英"), QStringLiteral("马丽"), QStringLiteral("2027年1月")})
            QVERIFY2(text.contains(wanted), qPrintable(text));
    }

    void numbersAndTexts_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("whole number plain") << QVariant(42) << "42";
        // One third, shown to 13 significant digits, gives thirteen threes after the point.
        QTest::newRow("double, 13 significant digits") << QVariant(1.0 / 3) << "0.3333333333333";
        QTest::newRow("double without trailing zeros") << QVariant(76.50) << "76.5";
        QTest::newRow("whole double without point") << QVariant(200.0) << "200";
        // A float is shown to 6 significant digits, so 12345.67 rounds to 12345.7.
        QTest::newRow("single precision, 6 digits") << QVariant(12345.67f) << "12345.7";
        QTest::newRow("text unchanged") << QVariant(QStringLiteral("O'Brien")) << "O'Brien";
    }
    void numbersAndTexts() {
        QFETCH(QVariant, value);
        QFETCH(QString, shown);
        CellGrid grid;
        grid.setColumns(2);
        grid.setRows(2);
        // Cell (1,1) is the bottom-right cell of the 2 by 2 grid.
        grid.setCell(1, 1, CellGrid::TextCell, value);
        QCOMPARE(grid.getCell(1, 1).toString(), shown);
    }

    void checksMergesAndRanges() {
        CellGrid grid;
        grid.setColumns(3);
        grid.setRows(3);
        grid.setCheck(1, 2, true);
        QCOMPARE(grid.getCell(1, 2), QVariant(true));
        QVERIFY(grid.checked(1, 2));
        grid.setCheck(1, 2, false);
        QCOMPARE(grid.getCell(1, 2), QVariant(false));
        QCOMPARE(grid.getCell(2, 2), QVariant(QString())); // never written: empty text

        grid.mergeCells(0, 0, 0, 9); // the end past the last column is cut back
        QCOMPARE(grid.columnSpan(0, 0), 3);
        grid.mergeCells(2, 2, 1, 1); // an empty rectangle does nothing
        QCOMPARE(grid.rowSpan(1, 1), 1);
        // The rectangle reaches past the 3 by 3 grid; cell (2,2) inside it must still get the
        // alignment.
        grid.setAlignment(0, 0, 5, 5, CellGrid::AlignCentre);
        QCOMPARE(grid.item(2, 2)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
        // The style value is a bit set: 1 bold, 2 italic, 4 underline, so 7 sets all three, as the
        // check shows.
        grid.setFontStyle(1, 0, 1, 0, 1 + 2 + 4);
        QVERIFY(grid.item(1, 0)->font().bold() && grid.item(1, 0)->font().italic() &&
                grid.item(1, 0)->font().underline());
        grid.setFontSize(1, 0, 1, 0, 17);
        QCOMPARE(grid.item(1, 0)->font().pixelSize(), 17);
        grid.setTextColour(1, 0, 1, 0, QColor(255, 0, 0));
        QCOMPARE(grid.item(1, 0)->foreground().color(), QColor(255, 0, 0));

        grid.setRows(1); // lowering drops rows at the end
        QCOMPARE(grid.rowCount(), 1);
        // Column 3 does not exist in a three-column grid, and asking for its width gives -1.
        QCOMPARE(grid.columnWidthPx(3), -1);
    }

    void editingRules() {
        CellGrid grid;
        // With one fixed row, row 0 is the heading row, whose cells are set as not editable.
        grid.setFixedRows(1);
        grid.setColumns(2);
        grid.setRows(3);
        grid.setText(1, 0, QStringLiteral("a"));
        grid.setText(0, 0, QStringLiteral("heading"));
        QVERIFY(grid.item(1, 0)->flags() & Qt::ItemIsEditable);
        QVERIFY(!(grid.item(0, 0)->flags() & Qt::ItemIsEditable)); // heading rows stay as written
        grid.setReadOnly(1, 0, 1, 0, true);
        QVERIFY(!(grid.item(1, 0)->flags() & Qt::ItemIsEditable));
        grid.setText(2, 1, QStringLiteral("b"));
        // Switching the whole grid off and on again removes and then restores the editable flag of
        // the ordinary cell (2,1).
        grid.setEditable(false);
        QVERIFY(!(grid.item(2, 1)->flags() & Qt::ItemIsEditable));
        grid.setEditable(true);
        QVERIFY(grid.item(2, 1)->flags() & Qt::ItemIsEditable);
    }

    // Two people of one name: the drop-down tells them apart, opens on the row's own person, and only a
    // choice made in its popup changes the row.
    static void namesakeGrid(CellGrid& grid) {
        grid.setColumns(3);
        grid.setRows(3);
        grid.resize(300, 200);
        grid.setColumnType(1, CellGrid::ListColumn);
        grid.addListItem(QStringLiteral("王伟"), 3);
        grid.addListItem(QStringLiteral("王伟"), 8);
        grid.addListItem(QStringLiteral("李娜"), 5);
        grid.setText(1, 1, QStringLiteral("王伟"));
        grid.setCellData(1, 1, 8);
        grid.setText(2, 1, QStringLiteral("李娜"));
        grid.setCellData(2, 1, 5);
        // Showing the grid and waiting for exposure lets double clicks land on real cell
        // rectangles.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    void listOpensOnTheRowsPerson() {
        CellGrid grid;
        namesakeGrid(grid);
        doubleClickCell(&grid, 1, 1);
        QComboBox* editor = cellEditor(&grid, 1, 1);
        QVERIFY(editor);
        QCOMPARE(editor->count(), 3);
        // Entries whose names repeat get their ID appended, so the two 王伟 can be told apart.
        QCOMPARE(editor->itemText(0), QStringLiteral("王伟（ID 3）"));
        QCOMPARE(editor->itemText(1), QStringLiteral("王伟（ID 8）"));
        QCOMPARE(editor->itemText(2), QStringLiteral("李娜")); // a name of its own stays plain
        QCOMPARE(editor->currentIndex(), 1);
    }

    void leavingWithoutChoiceChangesNothing_data() {
        // The values 0 to 6 choose how the editor is left; the rows below name each one.
        QTest::addColumn<int>("how");
        QTest::newRow("Enter") << 0;
        QTest::newRow("Tab") << 1;
        QTest::newRow("click on another cell") << 2;
        QTest::newRow("Esc") << 3;
        QTest::newRow("popup opened and closed with Esc, then Enter") << 4;
        // Scrolling is never a choice, nor are the keys that step through a closed drop-down: they open it.
        QTest::newRow("two wheel notches over the editor, then Enter") << 5;
        QTest::newRow("Down on the editor, Esc in the list it opened, then Enter") << 6;
    }
    void leavingWithoutChoiceChangesNothing() {
        QFETCH(int, how);
        CellGrid grid;
        namesakeGrid(grid);
        QSignalSpy chosen(&grid, &CellGrid::listItemSelected);
        doubleClickCell(&grid, 1, 1);
        // A QPointer is used because the editor may be deleted while the slot runs; it then reads
        // as null.
        QPointer<QComboBox> editor = cellEditor(&grid, 1, 1);
        QVERIFY(editor);
        // Keys are sent only after the editor has focus, or they would go to the grid instead.
        QTRY_VERIFY(editor->hasFocus());
        if (how == 4) {
            QVERIFY(openPopup(editor));
            QTest::keyClick(editor->view(), Qt::Key_Escape);
            QVERIFY(!editor->view()->isVisible());
        }
        if (how == 5) {
            turnWheel(editor, -1);
            turnWheel(editor, -1);
            // The editor must still exist after the wheel turns, and its index must still be 1.
            QVERIFY(editor);
            QCOMPARE(editor->currentIndex(), 1);
        }
        if (how == 6) {
            QTest::keyClick(editor, Qt::Key_Down);
            QVERIFY(editor->view()->isVisible());
            QTest::keyClick(editor->view(), Qt::Key_Escape);
            QVERIFY(!editor->view()->isVisible());
        }
        // The default branch ends cases 0, 4, 5 and 6 with Return after their own steps above.
        switch (how) {
        case 1:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case 2:
            QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                              grid.visualRect(grid.model()->index(2, 0)).center());
            break;
        case 3:
            QTest::keyClick(editor, Qt::Key_Escape);
            break;
        default:
            QTest::keyClick(editor, Qt::Key_Return);
        }
        // The editor closes asynchronously, so the check retries until it is gone.
        QTRY_VERIFY(!cellEditor(&grid, 1, 1));
        QCOMPARE(grid.text(1, 1), QStringLiteral("王伟"));
        QCOMPARE(grid.cellData(1, 1).toInt(), 8);
        // No listItemSelected signal may have been emitted, since nothing was chosen.
        QCOMPARE(chosen.size(), 0);
    }

    void choosingByMouseAndKeys_data() {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("mouse") << false;
        QTest::newRow("keyboard") << true;
    }
    void choosingByMouseAndKeys() {
        QFETCH(bool, byKeys);
        CellGrid grid;
        namesakeGrid(grid);
        QSignalSpy chosen(&grid, &CellGrid::listItemSelected);
        QSignalSpy ended(&grid, &CellGrid::editingEnded);
        doubleClickCell(&grid, 2, 1);
        QComboBox* editor = cellEditor(&grid, 2, 1);
        QVERIFY(editor);
        // Row 2 holds 李娜 (ID 5), the third list entry, so the editor opens on index 2.
        QCOMPARE(editor->currentIndex(), 2);
        // Index 1 is 王伟 (ID 8), picked with either the mouse or the keyboard.
        QVERIFY(byKeys ? chooseInComboByKeys(editor, 1) : chooseInCombo(editor, 1));
        QTRY_VERIFY(!cellEditor(&grid, 2, 1));
        QCOMPARE(grid.text(2, 1), QStringLiteral("王伟")); // the cell shows the name alone
        QCOMPARE(grid.cellData(2, 1).toInt(), 8);
        QCOMPARE(chosen.size(), 1);
        // The signal carries the row, the name and the ID: here 2, 王伟 and 8.
        QCOMPARE(chosen.first().at(0).toInt(), 2);
        QCOMPARE(chosen.first().at(1).toString(), QStringLiteral("王伟"));
        QCOMPARE(chosen.first().at(2).toInt(), 8);
        QCOMPARE(ended.size(), 1);
        QCOMPARE(grid.cellData(1, 1).toInt(), 8); // the other row is untouched
    }

    // The tick sits in the middle of its cell, and a click there is what toggles it.
    void checkStandsInTheMiddle() {
        CellGrid grid;
        grid.setColumns(2);
        grid.setRows(2);
        // A width of 120 puts the cell's centre well away from where a left-aligned tick would be
        // drawn.
        grid.setColumnWidthPx(1, 120);
        grid.setCheck(1, 1, false);
        grid.resize(300, 120);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QRect cell = grid.visualRect(grid.model()->index(1, 1));
        const int tick = grid.style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &grid);
        // This point, 4 pixels of margin plus half the indicator width from the left edge, is
        // where a left-aligned tick would sit; a click there must not toggle.
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          QPoint(cell.left() + 4 + tick / 2, cell.center().y()));
        QVERIFY(!grid.checked(1, 1)); // the left edge is empty now
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(grid.checked(1, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(!grid.checked(1, 1));
        // Space toggles the current cell, which is (1,1) after the clicks above.
        QTest::keyClick(&grid, Qt::Key_Space);
        QVERIFY(grid.checked(1, 1));
    }

    // Scrolled down, the heading rows still stand at the top, and a row reached by the keyboard comes to
    // rest below them rather than under them.
    void headingRowsStayAtTheTop() {
        CellGrid grid;
        grid.setFixedRows(2);
        grid.setColumns(3);
        // 80 rows in a 240-pixel-high grid are enough to force vertical scrolling.
        grid.setRows(80);
        grid.mergeCells(0, 0, 0, 2);
        grid.setText(0, 0, QStringLiteral("标题"));
        grid.setText(1, 0, QStringLiteral("姓名"));
        for (int r = 2; r < 80; ++r)
            grid.setText(r, 0, QString::number(r));
        grid.resize(300, 240);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        // The point lies 5 pixels into the first row; second is one row-0 height lower, in the
        // second heading row.
        const QPoint top = grid.viewport()->geometry().topLeft() + QPoint(20, 5);
        const QPoint second = top + QPoint(0, grid.rowHeight(0));
        // The text comes from whichever item view owns the widget under the point, so it is what
        // is drawn there, not the scrolled grid's own row at that height.
        auto shownAt = [&](QPoint at) {
            QWidget* w = grid.childAt(at);
            auto* view = w ? qobject_cast<QAbstractItemView*>(w->parentWidget()) : nullptr;
            return view ? view->indexAt(w->mapFrom(&grid, at)).data().toString() : QString();
        };
        QCOMPARE(shownAt(top), QStringLiteral("标题"));

        // Row 3 plus 60 presses of Down ends on row 63, which must be scrolled into view.
        clickCell(grid, 3, 0);
        for (int i = 0; i < 60; ++i)
            QTest::keyClick(&grid, Qt::Key_Down);
        QCOMPARE(grid.currentRow(), 63);
        QVERIFY(grid.verticalScrollBar()->value() > 0);
        QCOMPARE(shownAt(top), QStringLiteral("标题"));
        QCOMPARE(shownAt(second), QStringLiteral("姓名"));

        // Covered is the height the two heading rows hide at the top of the viewport.
        const int covered = grid.rowHeight(0) + grid.rowHeight(1);
        // 58 presses of Up from row 63 end on row 5; after each step the current row must start
        // below the headings unless the grid is scrolled to the top.
        for (int i = 0; i < 58; ++i) {
            QTest::keyClick(&grid, Qt::Key_Up);
            QVERIFY2(grid.visualRect(grid.currentIndex()).top() >= covered ||
                         grid.verticalScrollBar()->value() == 0,
                     qPrintable(QString::number(grid.currentRow())));
        }
        QCOMPARE(grid.currentRow(), 5);
    }

    // With no widths stored, the columns take their content's width once filled: nothing shows cut.
    void widthsFitTheContentWhenNoneAreStored() {
        CellGrid grid;
        grid.setColumns(3);
        grid.setRows(3);
        // An empty string stores no widths, so the columns are left to fit their content.
        grid.applyColumnWidths(QString());
        grid.setText(0, 0, QStringLiteral("合计"));
        grid.setNumber(1, 1, 699999.99);
        grid.setText(2, 2, QStringLiteral("陆拾玖万玖仟玖佰玖拾玖元玖角玖分"));
        grid.setFontSize(1, 1, 1, 1, 14);
        grid.setFontStyle(1, 1, 1, 1, 1);
        grid.resize(600, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        for (auto [r, c] : {std::pair{0, 0}, {1, 1}, {2, 2}}) {
            const QTableWidgetItem* it = grid.item(r, c);
            // Each cell's width on screen must exceed the pixel advance of its text in its own
            // font, so no text is cut.
            QVERIFY2(grid.visualItemRect(it).width() > QFontMetrics(it->font()).horizontalAdvance(it->text()),
                     qPrintable(it->text()));
        }
        // Stored widths are the user's and stay.
        CellGrid stored;
        stored.setColumns(2);
        stored.setRows(1);
        stored.applyColumnWidths(QStringLiteral("30,40"));
        stored.setText(0, 0, QStringLiteral("一段很长很长的文字"));
        // The short wait and event processing let any pending resize run before the stored widths
        // are checked.
        QTest::qWait(1);
        QCoreApplication::processEvents();
        QCOMPARE(stored.columnWidths(), (QList<int>{30, 40}));
    }

    // In a modal window Esc first closes a cell being edited; only the next Esc closes the window.
    void escapeEndsEditingBeforeClosingTheWindow() {
        // The QPointer turns null once the window is deleted, which the last check waits for.
        QPointer<QWidget> window = new QWidget;
        auto* grid = new CellGrid(window);
        grid->setColumns(2);
        grid->setRows(2);
        grid->setText(1, 1, QStringLiteral("甲"));
        grid->resize(300, 200);
        Launcher::showModal(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        doubleClickCell(grid, 1, 1);
        QWidget* editor = grid->indexWidget(grid->model()->index(1, 1));
        QVERIFY(editor);
        QTRY_VERIFY(editor->hasFocus());
        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_VERIFY(!grid->indexWidget(grid->model()->index(1, 1)));
        // Running pending deferred deletes first means the window check below sees the state after
        // any deleteLater calls.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(window && window->isVisible());
        QTest::keyClick(grid, Qt::Key_Escape);
        QTRY_VERIFY(!window);
    }

    // Only the user's drag reports a changed width; the program's own setting of widths does not.
    void columnWidths() {
        CellGrid grid;
        grid.setColumns(3);
        QSignalSpy changed(&grid, &CellGrid::columnWidthChanged);
        // The entry x is no number: the first two columns take 40 and 120, and the third ends up
        // at 60.
        grid.applyColumnWidths(QStringLiteral("40,120,x"));
        QCOMPARE(grid.columnWidths(), (QList<int>{40, 120, 60}));
        QCOMPARE(changed.size(), 0);
        // A header section resize counts as a change: one signal, carrying column 1.
        grid.horizontalHeader()->resizeSection(1, 90);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toInt(), 1);
        // The stored form lists the widths joined by commas.
        QCOMPARE(grid.storedColumnWidths(), QStringLiteral("40,90,60"));
        grid.applyColumnWidths(QStringLiteral("50"));
        QCOMPARE(grid.columnWidths(), (QList<int>{50, 90, 60})); // a shorter list keeps the rest

        // A drag of a heading's edge with the mouse is reported once, when the button is let go.
        grid.setRows(2);
        grid.horizontalHeader()->show();
        grid.resize(400, 200);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        changed.clear();
        QWidget* heading = grid.horizontalHeader()->viewport();
        // Edge is the last pixel of column 0 inside the header viewport, where a press grabs the
        // section border.
        const int edge = grid.horizontalHeader()->sectionViewportPosition(0) + grid.columnWidth(0) - 1;
        const int y = grid.horizontalHeader()->height() / 2;
        // Five moves of 6 pixels drag the border 30 pixels; no signal may come before the release.
        QTest::mousePress(heading, Qt::LeftButton, {}, QPoint(edge, y));
        for (int step = 1; step <= 5; ++step)
            QTest::mouseMove(heading, QPoint(edge + step * 6, y));
        QCOMPARE(changed.size(), 0);
        QTest::mouseRelease(heading, Qt::LeftButton, {}, QPoint(edge + 30, y));
        QCOMPARE(changed.size(), 1);
        // Column 0 was 50 wide from the list applied above, and the 30-pixel drag makes it 80.
        QCOMPARE(grid.columnWidth(0), 80);
    }

    // The bar chart's value axis: whole, round steps, about four of them, the top the first step at or
    // above the largest value.
    void chartAxisTicks_data() {
        QTest::addColumn<int>("most");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("top");
        QTest::newRow("nothing counted still gives an axis") << 0 << 1 << 1;
        QTest::newRow("one: no fractional ticks") << 1 << 1 << 1;
        QTest::newRow("two") << 2 << 1 << 2;
        QTest::newRow("three steps of one") << 3 << 1 << 3;
        QTest::newRow("five") << 5 << 1 << 5;
        QTest::newRow("six goes by two") << 6 << 2 << 6;
        // Seven goes by steps of two, and the first multiple of 2 at or above 7 is 8.
        QTest::newRow("seven rounds up to the next step") << 7 << 2 << 8;
        QTest::newRow("ten") << 10 << 2 << 10;
        QTest::newRow("eleven goes by five") << 11 << 5 << 15;
        QTest::newRow("twenty") << 20 << 5 << 20;
        QTest::newRow("twenty-one goes by ten") << 21 << 10 << 30;
        QTest::newRow("thirty-two") << 32 << 10 << 40;
        QTest::newRow("a hundred and one") << 101 << 50 << 150;
        QTest::newRow("four hundred and five") << 405 << 100 << 500;
        QTest::newRow("a thousand exactly") << 1000 << 200 << 1000;
        // 3653 goes by steps of 1000, and the first multiple at or above it is 4000.
        QTest::newRow("ten years of daily duties") << 3653 << 1000 << 4000;
    }
    void chartAxisTicks() {
        QFETCH(int, most);
        QFETCH(int, step);
        QFETCH(int, top);
        // The ticks come back as an AxisTicks pair compared with {step, top}.
        QCOMPARE(niceAxisTicks(most), (AxisTicks{step, top}));
    }
};

// QTEST_MAIN builds the application object that the widgets need and runs every private slot.
QTEST_MAIN(CellGridTest)
#include "tst_cellgrid.moc"
