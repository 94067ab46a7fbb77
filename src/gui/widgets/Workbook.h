#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

// The one way the program writes an Excel workbook: one sheet, built cell by cell, then saved whole. The
// workbook is made in a temporary folder and put in place through SafeFile, so a failed export leaves no half
// file and an old file of that name as it was. Rows and columns count from 0.
class Workbook {
public:
    struct Style {
        bool bold = false;
        double fontSize = 0; // 0: the workbook's own size
        enum Align { Centre, Left, None } align = Centre;
        enum VAlign { Middle, Top, Bottom } valign = Middle; // Bottom: Excel's own
        bool border = false;
        bool wrap = false;
        std::optional<unsigned> background; // 0xRRGGBB
        QString numberFormat;
    };
    using StyleId = int; // from addStyle; -1 for the default look

    explicit Workbook(const QString& sheetName);
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    StyleId addStyle(const Style& style);
    void setColumnWidth(int first, int last, double width);
    void setRowHeight(int row, double height);
    // Text is always text: a name or a change is never turned into a number or run as a formula. An empty
    // text leaves a blank cell that keeps its style.
    void text(int row, int col, const QString& text, StyleId style = -1);
    void number(int row, int col, double value, StyleId style = -1);
    void date(int row, int col, const QDate& date, StyleId style = -1);
    void blank(int row, int col, StyleId style = -1);
    // A range shown as one cell; a single cell is written as it is.
    void merge(int firstRow, int firstCol, int lastRow, int lastCol, const QString& text, StyleId style = -1);
    void freezePanes(int rows, int cols);
    // Printed on one landscape A4 page with the footer at the bottom right.
    void printOnOneA4Landscape(const QString& footer);

    // Writes the workbook to path; on false, error holds a Chinese text for the user.
    bool save(const QString& path, QString* error);

    // Excel forbids some characters in sheet names and allows 31 at most.
    static QString sheetNameFor(const QString& name);

private:
    struct Book;
    std::unique_ptr<Book> m_book;
};
