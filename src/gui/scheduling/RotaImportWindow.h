#pragma once
#include "core/scheduling/DutyStore.h"
#include "core/scheduling/RotaImport.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"
#include "core/storage/SheetFile.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTableWidget;

// Past rotas of a workbook brought in: every sheet is read in the layout it has, the names are matched to
// the staff (a namesake is decided once per name), what cannot be matched is listed, and days already saved
// with another person are replaced only when the user ticks so.
class RotaImportWindow : public QDialog {
    Q_OBJECT
public:
    RotaImportWindow(const AppContext& context, const SheetFile::Book& book, const QString& fileName,
                     QWidget* parent = nullptr);
    // False when the staff, posts or saved records could not be read.
    bool ready() const { return m_ready; }

private:
    void fillSheets(const SheetFile::Book& book, const QList<RotaImport::SheetRead>& reads);
    void fillNamesakes();
    void updatePlan();
    void importChosen();
    QHash<QString, int> chosenNamesakes() const;

    AppContext m_context;
    QString m_fileName;
    Database m_db{QStringLiteral("rota-import")};
    DutyStore m_store{m_db};
    bool m_ready = false;
    QList<RotaImport::Person> m_staff;
    QHash<int, QString> m_staffTexts; // person ID → "张伟（ID 4，主治医师）"
    QHash<int, QString> m_postNames;
    QList<RotaImport::Entry> m_entries;
    QStringList m_listed; // unknown posts, unreadable rows, clashes
    QHash<QPair<int, QDate>, int> m_saved;
    RotaImport::Outcome m_plan;
    QTableWidget* m_sheets;
    QTableWidget* m_namesakes;
    QList<QPair<QString, QComboBox*>> m_namesakeChoices;
    QPlainTextEdit* m_problems;
    QCheckBox* m_replace;
    QLabel* m_summary;
};
