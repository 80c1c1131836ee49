#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>

// One cell as the sheet holds it: a number cell carries its value in the machine form ("1234.5"), so the
// separators a supplier writes in text cells never apply to it.
struct SheetCell
{
    QString text;
    bool number = false;
};

// One row of a sheet; `number` counts from 1 as the spreadsheet shows it, cells from column A.
struct SheetRow
{
    qint64 number = 0;
    QList<SheetCell> cells;
    QString text(int column) const
    {
        return column >= 0 && column < cells.size() ? cells[column].text : QString();
    }
    bool isBlank() const;
};

// Limits for the zip containers (.xlsx, .ods): a member larger than this, or packed tighter than the ratio,
// is refused before a byte of it is used, and the bytes actually inflated are counted against the same
// limits, since the sizes a zip declares may lie.
struct ZipLimits
{
    qint64 maxMemberBytes = qint64(2) << 30;
    qint64 maxRatio = 200;
    int maxMembers = 10000;
};

// A reader of a supplier's price list in a spreadsheet or text layout. Rows are handed out one at a time
// as the file is read: a sheet of a million rows is never held whole. A broken or hostile file is refused
// with a UserError naming the file; the caller has written nothing by then only if it reads the rows
// before writing them (see SheetPriceImport, which reads a sheet through once before the load).
class SheetReader
{
public:
    virtual ~SheetReader();

    // The reader for the file's kind, by its content (zip, the old Excel container) and else its extension.
    // Throws UserError when the file is missing or of no kind read here.
    static std::unique_ptr<SheetReader> open(const QString &path, const ZipLimits &limits = {});

    virtual QStringList sheetNames() = 0;
    // Reads the sheet (0 for the first) from the top; stops when onRow returns false or the cancel flag is
    // set, then returns false. Blank rows are skipped.
    virtual bool read(int sheet, const std::function<bool(const SheetRow &)> &onRow,
                      const std::atomic<bool> *cancel = nullptr) = 0;
    // The size of the sheet's text as read, for the progress and the look-up filter's estimate.
    virtual qint64 sizeHint() const = 0;

    // "A" -> 0, "AB" -> 27; -1 when the text is not a column letter.
    static int columnIndex(const QString &letters);
    static QString columnLetters(int index);

protected:
    static void checkSheet(const QStringList &names, int sheet, const QString &path);
};

// The readers by kind; open() picks among them.
std::unique_ptr<SheetReader> openXlsx(const QString &path, const ZipLimits &limits);
std::unique_ptr<SheetReader> openOds(const QString &path, const ZipLimits &limits);
std::unique_ptr<SheetReader> openXls(const QString &path);
std::unique_ptr<SheetReader> openCsv(const QString &path);
