#pragma once

#include <QString>
#include <atomic>
#include <functional>

class ExportedTable;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A font for the cells of the workbook: name, size in points, colour (0xRRGGBB) and style.
struct TExportFont {
    QString Name = QStringLiteral("Calibri");
    double Size = 11;
    quint32 Color = 0x000000;
    bool Bold = false;
    bool Italic = false;
    bool UnderLine = false;
    bool Strikethrough = false;
};

// Writes tables into a new spreadsheet workbook (an .xlsx file), one worksheet each, a
// heading row of field names and one row of text per record, with the record's custom values
// to the right. Rows go to disk as they are written, so memory stays small however large the
// inventory. The workbook is built under a temporary name beside the chosen file and takes
// that file's name only when it is made visible; an exporter freed before that leaves no file.
class TVarnelExport {
public:
    TVarnelExport();
    ~TVarnelExport();
    TVarnelExport(const TVarnelExport&) = delete;
    TVarnelExport& operator=(const TVarnelExport&) = delete;

    // The file the finished workbook is written to; set before OpenWorkbook.
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    const QString& fileName() const { return m_fileName; }

    // Starts a new workbook with one worksheet, which becomes the current one. When it
    // cannot be started the exporter stays unconnected and says why at the next step.
    void OpenWorkbook();
    // Leaves only the first worksheet; raises when there is no workbook.
    void KeepOneSheet();
    // Names the current worksheet.
    void NameSheet(const QString& name);
    // Adds a worksheet with this name and makes it current; when it cannot be added the
    // exporter is no longer connected and writes nothing more.
    void AddSheet(const QString& name);
    // Writes a table with its custom values into the current worksheet; nothing unless the
    // exporter is connected and the table and its companion are open.
    void ExportTable(ExportedTable& table);

    // Making it visible finishes the workbook, gives it its file name and shows it with the
    // desktop's spreadsheet program (through showWorkbook). Raises when the file cannot be written.
    void setVisible(bool visible);
    bool Visible() const { return m_visible; }

    bool connected() const { return m_connected; }
    // Why the exporter is not connected; empty while it is.
    const QString& problem() const { return m_problem; }

    TExportFont TitleFont;
    TExportFont CellFont;
    bool IgnoreFont = true;

    // Opens a finished workbook with the desktop's spreadsheet program.
    std::function<void(const QString& fileName)> showWorkbook;
    // Told the records written so far into the current worksheet, every so often.
    std::function<void(qint64 records)> progress;
    // When set and raised, the table being written stops with ExportCancelled.
    const std::atomic<bool>* cancelled = nullptr;
    // Cells whose text was longer than a cell holds and was cut, in this workbook so far.
    int cutCells() const { return m_cutCells; }

private:
    void disconnect(const QString& problem);
    // Creates the current worksheet in the workbook if it is only named so far.
    bool placeSheet();
    void write(int row, int column, const QByteArray& text, lxw_format* format);
    lxw_format* formatOf(const TExportFont& font);
    void discard();

    QString m_fileName;
    QString m_tempName;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    QString m_sheetName; // the current worksheet's name, until it is placed
    bool m_sheetPending = false;
    int m_sheets = 0;
    bool m_connected = false;
    bool m_visible = false;
    QString m_problem;
    lxw_format* m_titleFormat = nullptr;
    lxw_format* m_cellFormat = nullptr;
    int m_cutCells = 0;
};
