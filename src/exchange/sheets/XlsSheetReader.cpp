/*
 * Reads workbooks in the old Excel format through the FreeXL library. The constructor opens the
 * workbook, keeps the library handle until destruction and collects up to 1024 sheet names. read()
 * selects a sheet, asks the library for its dimensions and builds every row cell by cell. Numbers
 * become machine text flagged as numbers, while text, dates and times become the library's
 * strings.
 */
#include "exchange/sheets/SheetReader.h"

#include "store/StoreError.h"

#include <QFile>
#include <QFileInfo>
#include <freexl.h>

namespace {

// The old Excel format. Its sheets stop at 65536 rows, and the library keeps the workbook in memory
// anyway, so rows are taken cell by cell from it.
class XlsReader : public SheetReader
{
public:
    explicit XlsReader(const QString &path)
        : m_path(path)
    {
        // On failure a handle the library left set is closed before the error, which carries the
        // library's return code.
        const int rc = freexl_open(QFile::encodeName(path).constData(), &m_handle);
        if (rc != FREEXL_OK) {
            if (m_handle)
                freexl_close(m_handle);
            m_handle = nullptr;
            throw UserError(QStringLiteral("Файл %1 повреждён или не является книгой Excel (.xls): код %2")
                                .arg(QFileInfo(path).fileName())
                                .arg(rc));
        }
        unsigned int count = 0;
        freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &count);
        // At most 1024 sheet names are taken; a sheet the library gives no name gets a made-up one
        // numbered from 1.
        for (unsigned short i = 0; i < count && i < 1024; ++i) {
            const char *name = nullptr;
            freexl_get_worksheet_name(m_handle, i, &name);
            m_names << (name ? QString::fromUtf8(name) : QStringLiteral("Лист%1").arg(i + 1));
        }
        m_size = QFileInfo(path).size();
    }
    ~XlsReader() override
    {
        if (m_handle)
            freexl_close(m_handle);
    }

    QStringList sheetNames() override { return m_names; }
    qint64 sizeHint() const override { return m_size; }

    bool read(int sheet, const std::function<bool(const SheetRow &)> &onRow,
              const std::atomic<bool> *cancel) override
    {
        checkSheet(m_names, sheet, m_path);
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(m_handle, (unsigned short)sheet) != FREEXL_OK
            || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK)
            throw UserError(QStringLiteral("Файл %1 повреждён: лист %2 не читается")
                                .arg(QFileInfo(m_path).fileName())
                                .arg(sheet + 1));
        SheetRow row;
        for (unsigned int r = 0; r < rows; ++r) {
            row.number = r + 1;
            row.cells.clear();
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue v;
                SheetCell cell;
                // A cell the library cannot return, or one of an unlisted type, stays an empty
                // text cell so that later cells keep their column positions.
                if (freexl_get_cell_value(m_handle, r, c, &v) == FREEXL_OK) {
                    switch (v.type) {
                    case FREEXL_CELL_INT:
                        cell = {QString::number(v.value.int_value), true};
                        break;
                    case FREEXL_CELL_DOUBLE:
                        // Fifteen significant digits print 0.1 as "0.1" rather than exposing the
                        // binary rounding of the double.
                        cell = {QString::number(v.value.double_value, 'g', 15), true};
                        break;
                    case FREEXL_CELL_TEXT:
                    case FREEXL_CELL_SST_TEXT:
                    // Dates and times are passed on as the library's text, not flagged as numbers.
                    case FREEXL_CELL_DATE:
                    case FREEXL_CELL_DATETIME:
                    case FREEXL_CELL_TIME:
                        cell.text = v.value.text_value ? QString::fromUtf8(v.value.text_value) : QString();
                        break;
                    default:
                        break;
                    }
                }
                row.cells.append(cell);
            }
            // The cancel flag is tested after every row, blank rows included.
            if (!row.isBlank() && !onRow(row))
                return false;
            if (cancel && cancel->load())
                return false;
        }
        return true;
    }

private:
    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_names;
    qint64 m_size = 0;
};

} // namespace

std::unique_ptr<SheetReader> openXls(const QString &path) { return std::make_unique<XlsReader>(path); }
