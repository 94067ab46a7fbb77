/*
 * A window for choosing where the program keeps its data from the next start on: the local data
 * file or a PostgreSQL server. The fields start from database.ini, or from this run's location
 * when that file has a problem. fromFields turns them back into settings on top of the last ones
 * shown. Test, save and one data move act on those settings: migrate copies this run's local file
 * to a server, and export copies this run's server data to a file. Which of the two moves shows
 * depends on where this run keeps its data. The typed password goes only to the connection test
 * and the migration.
 */
#include "DatabaseWindow.h"

#include "StartDatabase.h"
#include "core/backup/DataTransfer.h"
#include "core/storage/Database.h"
#include "core/storage/Paths.h"
#include "core/storage/ServerCheck.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/widgets/MessageBox.h"
#include "gui/widgets/ViewOnly.h"
#include "gui/widgets/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kRunningOn = QStringLiteral("本次运行使用：%1");
const QString kPasswordNote =
    QStringLiteral("密码只在本窗口“测试连接”和“迁移到服务器”时使用，不会保存到任何文件；"
                   "每次启动时程序会询问密码。");
const QString kHintOnFile =
    QStringLiteral("保存的设置在下次启动程序时生效。只点“保存”不会复制数据：要把本机的数据"
                   "搬到服务器上，请用“迁移到服务器”。");
const QString kHintOnServer =
    QStringLiteral("保存的设置在下次启动程序时生效。只点“保存”不会复制数据：要把服务器上的"
                   "数据留一份在本机，请用“导出为本地文件”。");
const QString kChooseServer = QStringLiteral("请先选择“PostgreSQL 服务器”，并填写服务器的信息。");
const QString kTestOk = QStringLiteral("连接成功！\n%1\nPostgreSQL 版本：%2\n%3");
const QString kEmptyDatabase = QStringLiteral("这个数据库还是空的，可以把本机的数据迁移过去。");
const QString kDatabaseHasTables = QStringLiteral("这个数据库中已经有数据（%1 张表）。");
const QString kTestFailed = QStringLiteral("连接没有成功：\n%1");
const QString kNotSaved = QStringLiteral("数据库设置没有保存：%1");
const QString kSaved = QStringLiteral("数据库设置已保存。下次启动程序时将使用%1。");
const QString kOnlySettings =
    QStringLiteral("保存后，下次启动时程序将使用%1中的数据，本机数据文件中的数据不会自动复制过去。\n"
                   "如需把现有的数据搬到服务器上，请改用“迁移到服务器”。\n\n确定只保存设置吗？");
const QString kBackToFile =
    QStringLiteral("保存后，下次启动时程序将使用本机数据文件，服务器上的数据不会复制到本机。\n"
                   "如需带走服务器上的数据，请先“导出为本地文件”。\n\n确定保存吗？");
const QString kOtherServer =
    QStringLiteral("保存后，下次启动时程序将使用%1中的数据，本次运行所用的%2中的数据不会复制过去。"
                   "\n\n确定保存吗？");
const QString kMigrateQuestion =
    QStringLiteral("将把本机数据文件中的全部数据复制到%1。\n"
                   "服务器上的这个数据库必须还没有值班数据；本机数据文件不会改动。\n"
                   "迁移成功后，下次启动时程序将使用服务器上的数据。\n\n确定要迁移吗？");
const QString kMigrated = QStringLiteral(
    "迁移完成，每张表的行数都已核对一致：\n%1\n\n数据库设置已保存，下次启动程序时将使用%2。\n"
    "请现在退出并重新启动程序：在此之前所做的修改只保存在本机数据文件中，不会出现在服务器上。");
const QString kMigratedNotSaved =
    QStringLiteral("数据已复制到%1，每张表的行数都已核对一致，但数据库设置没有保存：%2\n"
                   "请在本窗口中点“保存”，然后重新启动程序。");
const QString kMigrateFailed = QStringLiteral("没有迁移：%1\n本机数据文件和数据库设置都没有改动。");
const QString kExported = QStringLiteral("已把%1中的全部数据导出到：\n%2\n\n%3");
const QString kExportFailed = QStringLiteral("没有导出：%1");
const QString kFileFilter = QStringLiteral("值班数据 (*.mdb)");

// One line per table, as "name：N 行", in the order the transfer reported them; an empty list gives
// an empty text.
QString countsText(const QList<QPair<QString, qint64>>& counts) {
    QStringList lines;
    for (const auto& [table, rows] : counts)
        lines << QStringLiteral("%1：%2 行").arg(table).arg(rows);
    return lines.join(QLatin1Char('\n'));
}
} // namespace

// m_runningOnServer comes from this run's location, not from the fields, and stays fixed for the
// window's life. It picks the hint, which of migrate and export shows, and which question save
// asks.
DatabaseWindow::DatabaseWindow(const AppContext& context, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowCloseButtonHint), m_context(context),
      m_runningOnServer(DatabaseSettings::isServerLocation(context.databaseFile)) {
    setObjectName(QStringLiteral("DatabaseWindow"));
    setWindowTitle(QStringLiteral("数据库连接"));
    setWindowIcon(Widgets::appIcon());
    const Widgets::WindowFrame frame = Widgets::framedWindow(this, QStringLiteral("数据库连接"));
    frame.body->setContentsMargins(24, 8, 24, 6);

    auto* running = Widgets::label(this, QStringLiteral("标签_本次运行"),
                                   kRunningOn.arg(DatabaseSettings::describe(context.databaseFile)));
    running->setStyleSheet(QStringLiteral("font-weight:bold;color:#1f5a94;"));
    running->setToolTip(running->text());
    running->setWordWrap(true);
    frame.body->addWidget(running);

    auto* fields = new QGridLayout;
    fields->setColumnMinimumWidth(0, 100);
    fields->setColumnStretch(2, 1);
    frame.body->addLayout(fields);
    fields->addWidget(Widgets::label(this, QStringLiteral("标签_数据保存在"), QStringLiteral("数据保存在：")),
                      0, 0);
    m_local = Widgets::radio(this, QStringLiteral("单选框_本机数据文件"), QStringLiteral("本机数据文件"));
    m_server =
        Widgets::radio(this, QStringLiteral("单选框_PostgreSQL服务器"), QStringLiteral("PostgreSQL 服务器"));
    // The group keeps the two choices exclusive. engineChosen listens only to the local button,
    // whose toggle fires on every switch between the two.
    auto* engines = new QButtonGroup(this);
    engines->addButton(m_local);
    engines->addButton(m_server);
    auto* engineRow = new QHBoxLayout;
    engineRow->addWidget(m_local);
    engineRow->addSpacing(10);
    engineRow->addWidget(m_server);
    engineRow->addStretch(1);
    fields->addLayout(engineRow, 0, 1, 1, 2);
    fields->setRowMinimumHeight(1, 6);

    int row = 2;
    auto field = [this, fields, &row](const char* name, const char* text, int width) {
        const QString n = QString::fromUtf8(name);
        auto* l = Widgets::label(this, QStringLiteral("标签_%1").arg(n), QString::fromUtf8(text));
        auto* e = Widgets::edit(this, QStringLiteral("编辑框_%1").arg(n), n);
        e->setMinimumWidth(width);
        l->setBuddy(e);
        fields->addWidget(l, row, 0);
        fields->addWidget(e, row, 1);
        ++row;
        return e;
    };
    m_host = field("服务器地址", "服务器地址：", 280);
    m_port = field("端口", "端　　口：", 100);
    // The port field accepts only number characters; fromFields still turns anything it cannot
    // read into 0.
    Widgets::allowNumberCharacters(m_port);
    m_name = field("数据库名称", "数据库名称：", 280);
    m_user = field("用户名", "用 户 名：", 280);
    m_password = field("密码", "密　　码：", 280);
    m_password->setEchoMode(QLineEdit::Password);
    m_port->setMaximumWidth(100);
    auto* note = Widgets::label(this, QStringLiteral("标签_密码说明"), kPasswordNote);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    fields->addWidget(note, row, 1, 1, 2);
    // Empty unless database.ini could not be read; a successful save or migration clears it.
    m_problem = Widgets::label(this, QStringLiteral("标签_设置问题"), QString());
    m_problem->setStyleSheet(QStringLiteral("color:#b00020;"));
    m_problem->setWordWrap(true);
    frame.body->addWidget(m_problem);

    m_test = Widgets::button(this, QStringLiteral("按钮_测试连接"), QStringLiteral("测试连接"));
    auto* save = Widgets::button(this, QStringLiteral("按钮_保存"), QStringLiteral("保存"));
    // One of the two moves data, depending on where this run keeps it.
    auto* migrate =
        Widgets::button(this, QStringLiteral("按钮_迁移到服务器"), QStringLiteral("迁移到服务器"));
    auto* exportButton =
        Widgets::button(this, QStringLiteral("按钮_导出为本地文件"), QStringLiteral("导出为本地文件"));
    // A file run can only migrate and a server run can only export.
    migrate->setVisible(!m_runningOnServer);
    exportButton->setVisible(m_runningOnServer);
    auto* quit = Widgets::button(this, QStringLiteral("按钮_关闭"), QStringLiteral("关闭"));
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_test, save, migrate, exportButton}) {
        b->setMinimumWidth(96);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    quit->setMinimumWidth(96);
    buttons->addWidget(quit);
    frame.body->addLayout(buttons);
    auto* hint =
        Widgets::label(this, QStringLiteral("标签_提示"), m_runningOnServer ? kHintOnServer : kHintOnFile);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color:#5b6f86;"));
    frame.body->addWidget(hint);
    frame.body->addStretch(1);
    resize(560, 468);

    connect(m_local, &QRadioButton::toggled, this, &DatabaseWindow::engineChosen);
    connect(m_test, &QPushButton::clicked, this, &DatabaseWindow::testConnection);
    connect(save, &QPushButton::clicked, this, &DatabaseWindow::save);
    connect(migrate, &QPushButton::clicked, this, &DatabaseWindow::migrate);
    connect(exportButton, &QPushButton::clicked, this, &DatabaseWindow::exportFile);
    connect(quit, &QPushButton::clicked, this, &QWidget::close);
    // A view-only session loses save and migrate; test and export only read, so they stay usable.
    ViewOnly::disableWrites(m_context.viewOnly, QList<QWidget*>{save, migrate});

    // The fields show what the next start will use; a file that cannot be used is named, with the
    // settings of this run in its place.
    QString problem;
    DatabaseSettings settings = DatabaseSettingsFile::read(Paths::databaseIni(), &problem);
    if (!problem.isEmpty()) {
        m_problem->setText(problem);
        m_problem->setToolTip(problem);
        settings = DatabaseSettings::fromLocation(m_context.databaseFile);
    }
    showSettings(settings);
}

// m_shown keeps the full settings, so fromFields can start from them and change only what the form
// shows.
void DatabaseWindow::showSettings(const DatabaseSettings& s) {
    m_shown = s;
    m_host->setText(s.host);
    m_port->setText(QString::number(s.port));
    m_name->setText(s.name);
    m_user->setText(s.user);
    (s.onServer() ? m_server : m_local)->setChecked(true);
    // This is called directly because setChecked raises no toggled signal when the local button's
    // state does not change. That happens, for instance, when the server button gets checked while
    // both were unchecked.
    engineChosen();
}

void DatabaseWindow::engineChosen() {
    const bool server = m_server->isChecked();
    // The password field and the test button follow the server choice, along with the four server
    // fields.
    for (QWidget* w : QList<QWidget*>{m_host, m_port, m_name, m_user, m_password, m_test})
        w->setEnabled(server);
}

// A port that is not a whole number, such as "54a2" or an empty field, becomes 0; every text is
// trimmed.
DatabaseSettings DatabaseWindow::fromFields() const {
    DatabaseSettings s = m_shown;
    s.engine = m_server->isChecked() ? DatabaseSettings::Engine::Postgres : DatabaseSettings::Engine::Sqlite;
    s.host = m_host->text().trimmed();
    bool ok = false;
    s.port = m_port->text().trimmed().toInt(&ok);
    if (!ok)
        s.port = 0;
    s.name = m_name->text().trimmed();
    s.user = m_user->text().trimmed();
    return s;
}

// Fills server from the fields and says why, by message, when they do not describe a usable
// server: the local choice is picked, or problem() reports something. Returns true only when both
// checks pass.
bool DatabaseWindow::serverFromFields(DatabaseSettings* server) {
    *server = fromFields();
    if (!server->onServer()) {
        MessageBox::information(kChooseServer);
        return false;
    }
    if (const QString problem = server->problem(); !problem.isEmpty()) {
        MessageBox::information(problem);
        return false;
    }
    return true;
}

void DatabaseWindow::testConnection() {
    DatabaseSettings server;
    if (!serverFromFields(&server))
        return;
    // location(...) gives the location string that ServerCheck connects to and that describe
    // names.
    const QString location = server.location(Paths::databaseFile());
    // The wait cursor covers only the blocking call and is restored before any message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ServerCheck::Result r = ServerCheck::connect(location, m_password->text());
    QApplication::restoreOverrideCursor();
    if (!r.ok)
        return void(MessageBox::warning(kTestFailed.arg(r.reason)));
    // A count of 0 tables gets the note that data can be migrated there; otherwise the count
    // itself is shown.
    MessageBox::information(kTestOk.arg(DatabaseSettings::describe(location), r.version,
                                        r.tables == 0 ? kEmptyDatabase : kDatabaseHasTables.arg(r.tables)));
}

void DatabaseWindow::save() {
    if (m_context.viewOnly)
        return void(MessageBox::information(Database::kViewOnlyText));
    const DatabaseSettings s = fromFields();
    if (const QString problem = s.problem(); !problem.isEmpty())
        return void(MessageBox::information(kNotSaved.arg(problem)));
    // Changing where the data lives moves no data: the user is told before the change is kept.
    const QString next = s.location(Paths::databaseFile());
    // A save that keeps this run's location is written without a question. A change asks one of
    // three: back to the file, from one server to another, or from the file to a server, each
    // saying that no data moves.
    if (next != m_context.databaseFile) {
        const QString question = !s.onServer() ? kBackToFile
                                 : m_runningOnServer
                                     ? kOtherServer.arg(DatabaseSettings::describe(next),
                                                        DatabaseSettings::describe(m_context.databaseFile))
                                     : kOnlySettings.arg(DatabaseSettings::describe(next));
        if (!MessageBox::question(question))
            return;
    }
    QString error;
    if (!DatabaseSettingsFile::write(Paths::databaseIni(), s, &error))
        return void(MessageBox::warning(kNotSaved.arg(error)));
    // Once written, the settings file no longer has the problem shown at the top, so that line is
    // cleared.
    m_problem->clear();
    MessageBox::information(kSaved.arg(DatabaseSettings::describe(next)));
}

void DatabaseWindow::migrate() {
    if (m_context.viewOnly)
        return void(MessageBox::information(Database::kViewOnlyText));
    // Migration starts only from a local-file run; the button is hidden otherwise, and this guard
    // returns silently.
    if (m_runningOnServer)
        return;
    DatabaseSettings server;
    if (!serverFromFields(&server))
        return;
    const QString location = server.location(Paths::databaseFile());
    const QString where = DatabaseSettings::describe(location);
    if (!MessageBox::question(kMigrateQuestion.arg(where)))
        return;
    // The copy connects as the program will at its next start; what was typed is its password for this run.
    Database::setServerPassword(location, m_password->text());
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Copies from this run's data file to the server. database.ini is written only after the copy
    // succeeds, so a failed copy leaves the settings as they were.
    const DataTransfer::Result r = DataTransfer::toServer(m_context.databaseFile, location);
    QApplication::restoreOverrideCursor();
    if (!r.ok)
        return void(MessageBox::warning(kMigrateFailed.arg(r.error)));
    QString error;
    // If the copy succeeded but the settings cannot be written, the message still names where the
    // data went, gives the write error and asks the user to save by hand.
    if (!DatabaseSettingsFile::write(Paths::databaseIni(), server, &error))
        return void(MessageBox::warning(kMigratedNotSaved.arg(where, error)));
    m_problem->clear();
    // The success message lists each table's row count, one per line, from countsText.
    MessageBox::information(kMigrated.arg(countsText(r.counts), where));
}

void DatabaseWindow::exportFile() {
    // Export runs only on a server run, matching the button that is visible.
    if (!m_runningOnServer)
        return;
    // The suggested name carries the context's current date as yyyy-MM-dd.
    const QString suggested =
        QStringLiteral("值班数据_%1.mdb").arg(m_context.today().toString(QStringLiteral("yyyy-MM-dd")));
    QString chosen = FileDialogs::saveFile(this, QStringLiteral("导出为本地文件"), suggested, {kFileFilter});
    if (chosen.isEmpty())
        return;
    // A name without a suffix gets .mdb: "backup" becomes "backup.mdb", while "backup.db" is kept
    // as typed.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".mdb");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Copies this run's server data into the chosen file; the message then shows the path with
    // native separators and the row counts.
    const DataTransfer::Result r = DataTransfer::toFile(m_context.databaseFile, chosen);
    QApplication::restoreOverrideCursor();
    if (!r.ok)
        return void(MessageBox::warning(kExportFailed.arg(r.error)));
    MessageBox::information(kExported.arg(DatabaseSettings::describe(m_context.databaseFile),
                                          QDir::toNativeSeparators(chosen), countsText(r.counts)));
}
