#pragma once
#include "core/masterdata/MasterDataStore.h"
#include "core/masterdata/StaffImport.h"
#include "core/storage/AppContext.h"
#include "core/storage/Database.h"
#include "core/storage/SheetFile.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class QTableWidget;

// The staff of a workbook or CSV file brought in: the user picks the sheet, the heading row and each field's
// column (guessed from the headings), sees what becomes of every row and decides on namesakes, then all
// chosen rows are added in one transaction.
class StaffImportWindow : public QDialog {
    Q_OBJECT
public:
    StaffImportWindow(const AppContext& context, const SheetFile::Book& book, const QString& fileName,
                      QWidget* parent = nullptr);
    // False when the department's staff or posts could not be read: nothing can be decided against them.
    bool ready() const { return m_ready; }

private:
    void sheetChosen();
    void layoutChanged();
    void fillPreview();
    void importChosen();
    const SheetFile::Sheet& sheet() const;

    AppContext m_context;
    SheetFile::Book m_book;
    QString m_fileName;
    Database m_db{QStringLiteral("staff-import")};
    MasterDataStore m_store{m_db};
    QList<StaffRecord> m_existing;
    QList<PostRecord> m_posts;
    bool m_ready = false;
    QComboBox* m_sheet;
    QSpinBox* m_headingRow;
    QComboBox* m_columns[StaffImport::FieldCount];
    QTableWidget* m_preview;
    QLabel* m_summary;
    QList<StaffImport::Row> m_plan;
    QList<QCheckBox*> m_take; // one per row of m_plan
};
