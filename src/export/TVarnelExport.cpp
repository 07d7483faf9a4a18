#include "export/TVarnelExport.h"

#include "core/AppError.h"
#include "export/ExportCancelled.h"
#include "export/ExportedTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <xlsxwriter.h>

namespace {

// The most characters a cell holds, and the most rows a worksheet has.
constexpr qsizetype kCellCharacters = 32767;
constexpr int kWorksheetRows = 1048576;
// How often, in records, a table being written looks for a cancel and reports progress.
constexpr qint64 kCheckEvery = 256;

QString lxwMessage(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
}

// The longest start of a UTF-8 text that a cell holds, cut between characters.
QByteArray cutToCell(const QByteArray& text)
{
    qsizetype characters = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if ((uchar(text[i]) & 0xC0) == 0x80)
            continue; // inside a character
        if (characters == kCellCharacters)
            return text.left(i);
        ++characters;
    }
    return text;
}

} // namespace

TVarnelExport::TVarnelExport() = default;

TVarnelExport::~TVarnelExport()
{
    discard();
}

void TVarnelExport::discard()
{
    if (m_workbook) {
        // Rows already written wait in a temporary file per worksheet; close them with the
        // workbook, which is never finished.
        lxw_worksheet* sheet = nullptr;
        STAILQ_FOREACH(sheet, m_workbook->worksheets, list_pointers)
        {
            if (sheet->optimize_tmpfile) {
                std::fclose(sheet->optimize_tmpfile);
                sheet->optimize_tmpfile = nullptr;
                sheet->file = nullptr;
            }
        }
        lxw_workbook_free(m_workbook);
        m_workbook = nullptr;
    }
    if (!m_tempName.isEmpty())
        QFile::remove(m_tempName);
    m_tempName.clear();
    m_sheet = nullptr;
    m_titleFormat = m_cellFormat = nullptr;
}

void TVarnelExport::disconnect(const QString& problem)
{
    // A workbook that can no longer be finished is dropped at once, with its temporary files.
    discard();
    m_connected = false;
    if (m_problem.isEmpty())
        m_problem = problem;
}

void TVarnelExport::OpenWorkbook()
{
    discard();
    m_connected = false;
    m_problem.clear();
    m_sheets = 0;
    m_cutCells = 0;
    m_visible = false;
    if (m_fileName.isEmpty()) {
        disconnect(QStringLiteral("No file was chosen for the workbook."));
        return;
    }
    // The workbook is built under a hidden name in the same folder, so that it can take the
    // chosen name in one step; making that file now finds an unwritable folder before any
    // work is done.
    const QFileInfo target(m_fileName);
    if (target.isDir()) {
        disconnect(QStringLiteral("%1 is a folder; the workbook needs a file name.")
                       .arg(QDir::toNativeSeparators(m_fileName)));
        return;
    }
    const QString temp = target.dir().filePath(QStringLiteral(".%1.%2.part")
            .arg(target.fileName())
            .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
    QFile probe(temp);
    if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        disconnect(QStringLiteral("The workbook cannot be written in the folder %1: %2.")
                       .arg(QDir::toNativeSeparators(target.absolutePath()), probe.errorString()));
        return;
    }
    probe.close();
    m_tempName = temp;

    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    const QByteArray path = QFile::encodeName(temp);
    m_workbook = workbook_new_opt(path.constData(), &options);
    if (!m_workbook) {
        discard();
        disconnect(QStringLiteral("A new workbook could not be started: there is not enough memory."));
        return;
    }
    m_sheetName = QStringLiteral("Sheet1");
    m_sheetPending = true;
    m_sheets = 1;
    m_connected = true;
}

void TVarnelExport::KeepOneSheet()
{
    if (!m_workbook)
        throw AppError(m_problem.isEmpty() ? QStringLiteral("No workbook has been started.") : m_problem);
    // A new workbook here starts with its one worksheet: there is nothing to delete.
}

void TVarnelExport::NameSheet(const QString& name)
{
    if (!m_connected)
        return;
    if (!m_sheetPending)
        throw AppError(QStringLiteral("The worksheet %1 cannot be renamed once it is written.").arg(m_sheetName));
    m_sheetName = name;
}

bool TVarnelExport::placeSheet()
{
    if (!m_connected)
        return false;
    if (!m_sheetPending)
        return true;
    const QByteArray name = m_sheetName.toUtf8();
    const lxw_error invalid = workbook_validate_sheet_name(m_workbook, name.constData());
    if (invalid != LXW_NO_ERROR) {
        disconnect(QStringLiteral("The worksheet %1 could not be added: %2").arg(m_sheetName, lxwMessage(invalid)));
        return false;
    }
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!m_sheet) {
        disconnect(QStringLiteral("The worksheet %1 could not be added.").arg(m_sheetName));
        return false;
    }
    m_sheetPending = false;
    return true;
}

void TVarnelExport::AddSheet(const QString& name)
{
    if (!m_connected || !placeSheet())
        return;
    m_sheetName = name;
    m_sheetPending = true;
    ++m_sheets;
    placeSheet();
}

lxw_format* TVarnelExport::formatOf(const TExportFont& font)
{
    lxw_format* format = workbook_add_format(m_workbook);
    const QByteArray name = font.Name.toUtf8();
    format_set_font_name(format, name.constData());
    format_set_font_size(format, font.Size);
    format_set_font_color(format, font.Color & 0xFFFFFF);
    if (font.Bold)
        format_set_bold(format);
    if (font.Italic)
        format_set_italic(format);
    if (font.UnderLine)
        format_set_underline(format, LXW_UNDERLINE_SINGLE);
    if (font.Strikethrough)
        format_set_font_strikeout(format);
    return format;
}

void TVarnelExport::write(int row, int column, const QByteArray& text, lxw_format* format)
{
    lxw_error error = worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.constData(), format);
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED) {
        // A note longer than a cell holds keeps as much as fits.
        ++m_cutCells;
        error = worksheet_write_string(
            m_sheet, lxw_row_t(row), lxw_col_t(column), cutToCell(text).constData(), format);
    }
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("The %1 could not be written to the workbook (row %2, column %3): %4")
                           .arg(m_sheetName)
                           .arg(row + 1)
                           .arg(column + 1)
                           .arg(lxwMessage(error)));
}

void TVarnelExport::ExportTable(ExportedTable& table)
{
    if (!m_connected || !table.isOpen() || !table.companionIsOpen())
        return;
    if (!placeSheet())
        return;
    lxw_format* title = nullptr;
    lxw_format* cell = nullptr;
    if (!IgnoreFont) {
        if (!m_titleFormat)
            m_titleFormat = formatOf(TitleFont);
        if (!m_cellFormat)
            m_cellFormat = formatOf(CellFont);
        title = m_titleFormat;
        cell = m_cellFormat;
    }

    // Row 1: the field names, then the descriptions of the first record's custom values.
    const QStringList& headings = table.headings();
    const int fields = int(headings.size());
    for (int column = 0; column < fields; ++column)
        write(0, column, headings[column].toUtf8(), title);
    table.first();
    const auto& firstCustom = table.customValues();
    for (int k = 0; k < int(firstCustom.size()); ++k)
        write(0, fields + k, firstCustom[std::size_t(k)].description, title);

    // One row per record: its fields, then its own custom values in order.
    qint64 records = 0;
    for (int row = 1; !table.eof(); ++row, table.next()) {
        if (row >= kWorksheetRows)
            throw AppError(QStringLiteral("The %1 are too many for one worksheet, which holds %2 records: the "
                                          "workbook was not written.")
                               .arg(table.sheetName())
                               .arg(kWorksheetRows - 1));
        for (int column = 0; column < fields; ++column)
            write(row, column, table.text(column), cell);
        const auto& custom = table.customValues();
        for (int k = 0; k < int(custom.size()); ++k)
            write(row, fields + k, custom[std::size_t(k)].value, cell);
        if (++records % kCheckEvery == 0) {
            if (cancelled && cancelled->load(std::memory_order_relaxed))
                throw ExportCancelled();
            if (progress)
                progress(records);
        }
    }
    if (progress)
        progress(records);
}

void TVarnelExport::setVisible(bool visible)
{
    if (!m_connected || !visible || m_visible)
        return;
    if (!placeSheet())
        return;
    const lxw_error error = workbook_close(m_workbook);
    m_workbook = nullptr; // freed by closing, whatever the outcome
    m_sheet = nullptr;
    m_titleFormat = m_cellFormat = nullptr;
    if (error != LXW_NO_ERROR) {
        const QString reason = error == LXW_ERROR_CREATING_XLSX_FILE || error == LXW_ERROR_ZIP_FILE_OPERATION
            ? QString::fromLocal8Bit(std::strerror(errno))
            : lxwMessage(error);
        discard();
        m_connected = false;
        throw AppError(QStringLiteral("The workbook %1 could not be written: %2")
                           .arg(QDir::toNativeSeparators(m_fileName), reason));
    }
    // The finished workbook takes the chosen name in one step, replacing an older file.
    if (std::rename(QFile::encodeName(m_tempName).constData(), QFile::encodeName(m_fileName).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        discard();
        m_connected = false;
        throw AppError(QStringLiteral("The workbook %1 could not be written: %2")
                           .arg(QDir::toNativeSeparators(m_fileName), reason));
    }
    m_tempName.clear();
    m_connected = false;
    m_visible = true;
    if (showWorkbook)
        showWorkbook(m_fileName);
}
