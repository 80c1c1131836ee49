/*
 * Test helpers that turn a grid of rows into spreadsheet files in several formats, so sheet-import
 * tests can read price lists laid out the way suppliers send them. Every writer reads each cell
 * through the same leading-'=' rule from isNumberCell, turning "=123.4" into a number cell and
 * anything else into text. The two zipped formats build their XML parts in memory as strings and
 * pass them to writeZip as (name, bytes) pairs. CSV is assembled as plain text for the caller to
 * encode. The old Excel format is handed to an external perl process over stdin.
 */
#pragma once

#include "../ExchangeFixture.h"

#include <QProcess>
#include <QStringList>
#include <zip.h>

// Price lists in suppliers' layouts, made by the tests themselves. A cell written "=123.4" is a number
// cell; every other cell is text.
using Rows = QList<QStringList>;

inline bool isNumberCell(const QString &c) { return c.startsWith(QLatin1Char('=')); }

inline QString xmlEscaped(const QString &s) { return s.toHtmlEscaped(); }

// A zip from members (name, bytes); `level` 0 stores, 9 packs tightest.
inline QString writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    // Removing the old file first means no entries from an earlier run can survive into the new
    // archive.
    QFile::remove(path);
    int error = 0;
    zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto &[name, bytes] : members) {
        // Passing 0 as the last argument tells libzip not to free the buffer, so the bytes stay
        // owned by `members`.
        zip_source_t *src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        zip_file_add(z, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
    }
    zip_close(z); // reads the buffers, which `members` keeps alive until here
    return path;
}

inline QString writeXlsx(const QString &path, const Rows &rows,
                         const QString &sheetName = QStringLiteral("Прайс"))
{
    // Shared-strings table: a text's index in this list is the value its cell stores.
    QStringList strings;
    QString sheet =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet "
                       "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>");
    for (int r = 0; r < rows.size(); ++r) {
        sheet += QStringLiteral("<row r=\"%1\">").arg(r + 1);
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString v = rows[r][c];
            // Empty cells get no <c> element at all, and the readers place the remaining cells by
            // their r reference.
            if (v.isEmpty())
                continue;
            // Column letters come from 'A' + c, so this covers columns A to Z only; row 0, column
            // 2 gives "C1".
            const QString ref = QChar('A' + c) + QString::number(r + 1);
            if (isNumberCell(v)) {
                // No t attribute marks the cell as numeric: "=123.4" becomes <v>123.4</v>.
                sheet += QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, v.mid(1));
            } else {
                // Repeated texts reuse their first index, so writing "Фильтр" twice stores it once
                // in sharedStrings.xml.
                qsizetype i = strings.indexOf(v);
                if (i < 0) {
                    i = strings.size();
                    strings << v;
                }
                sheet += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(i);
            }
        }
        sheet += QStringLiteral("</row>");
    }
    sheet += QStringLiteral("</sheetData></worksheet>");
    QString sst = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst "
                                 "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">");
    for (const QString &s : strings)
        sst += QStringLiteral("<si><t xml:space=\"preserve\">%1</t></si>").arg(xmlEscaped(s));
    sst += QStringLiteral("</sst>");
    // The content-types part only declares the xml extension, which is all the members here use.
    const QByteArray types = "<?xml version=\"1.0\"?><Types "
                             "xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                             "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
    const QByteArray workbook =
        QStringLiteral(
            "<?xml version=\"1.0\"?><workbook "
            "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
            "<sheet name=\"%1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")
            .arg(xmlEscaped(sheetName))
            .toUtf8();
    // rId1 must match the r:id in workbook.xml so the sheet named sheetName resolves to
    // sheet1.xml.
    const QByteArray rels =
        "<?xml version=\"1.0\"?><Relationships "
        "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
        "<Relationship Id=\"rId1\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
        "Target=\"worksheets/sheet1.xml\"/>"
        "<Relationship Id=\"rId2\" "
        "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
        "Target=\"sharedStrings.xml\"/></Relationships>";
    return writeZip(path,
                    {{QStringLiteral("[Content_Types].xml"), types},
                     {QStringLiteral("xl/workbook.xml"), workbook},
                     {QStringLiteral("xl/_rels/workbook.xml.rels"), rels},
                     {QStringLiteral("xl/worksheets/sheet1.xml"), sheet.toUtf8()},
                     {QStringLiteral("xl/sharedStrings.xml"), sst.toUtf8()}});
}

// Two sheets, the price list on the second; runs of repeated empty rows and cells as office programs
// write them, and a spreadsheet's million empty rows at the end.
inline QString writeOds(const QString &path, const Rows &rows)
{
    QString x = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Сводка\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>не прайс</text:p></table:table-cell></table:table-row></table:table>"
        "<table:table table:name=\"Прайс\">");
    for (const QStringList &row : rows) {
        // A row with no cells or only empty cells becomes one row of 1024 repeated blank cells,
        // the way office programs write a gap.
        if (row.isEmpty() || row.join(QString()).isEmpty()) {
            x += QStringLiteral("<table:table-row table:number-rows-repeated=\"1\"><table:table-cell "
                                "table:number-columns-repeated=\"1024\"/></table:table-row>");
            continue;
        }
        x += QStringLiteral("<table:table-row>");
        for (const QString &v : row) {
            if (v.isEmpty())
                x += QStringLiteral("<table:table-cell/>");
            else if (isNumberCell(v))
                x += QStringLiteral("<table:table-cell office:value-type=\"float\" "
                                    "office:value=\"%1\"><text:p>%2</text:p>"
                                    "</table:table-cell>")
                         .arg(v.mid(1), QString(v.mid(1)).replace(QLatin1Char('.'), QLatin1Char(',')));
            else {
                // Runs of blanks are written as <text:s/> in this format.
                QString t = xmlEscaped(v);
                // Pairs of blanks are replaced left to right, so "a   b" (three blanks) becomes "a
                // <text:s/> b".
                t.replace(QStringLiteral("  "), QStringLiteral(" <text:s/>"));
                x += QStringLiteral("<table:table-cell "
                                    "office:value-type=\"string\"><text:p>%1</text:p></table:table-cell>")
                         .arg(t);
            }
        }
        // Each filled row ends with 16000 repeated empty cells, so readers have to stop at the
        // last real cell.
        x += QStringLiteral("<table:table-cell table:number-columns-repeated=\"16000\"/></table:table-row>");
    }
    // A trailing run of 1048000 empty rows, as described in the comment above the function.
    x += QStringLiteral("<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
                        "table:number-columns-repeated=\"1024\"/></table:table-row>"
                        "</table:table></office:spreadsheet></office:body></office:document-content>");
    return writeZip(path,
                    {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
                     {QStringLiteral("content.xml"), x.toUtf8()}});
}

inline QString csvQuoted(const QString &v, QChar delimiter)
{
    // A cell is quoted if it holds a quote, the delimiter or a newline, and inner quotes are
    // doubled: a"b becomes "a""b".
    if (v.contains(QLatin1Char('"')) || v.contains(delimiter) || v.contains(QLatin1Char('\n')))
        return QLatin1Char('"') + QString(v).replace(QStringLiteral("\""), QStringLiteral("\"\""))
            + QLatin1Char('"');
    return v;
}

// Number cells are written as `numberText` gives them (a supplier's own separators).
inline QString csvText(const Rows &rows, QChar delimiter,
                       const std::function<QString(const QString &)> &numberText)
{
    QString out;
    for (const QStringList &row : rows) {
        QStringList cells;
        for (const QString &v : row)
            cells << csvQuoted(isNumberCell(v) ? numberText(v.mid(1)) : v, delimiter);
        // Rows end with CRLF, and the caller decides how the returned text is encoded.
        out += cells.join(delimiter) + QStringLiteral("\r\n");
    }
    return out;
}

// The old Excel format, through the Debian package of a Perl writer; empty when it is not installed.
inline QString writeXls(const QString &path, const Rows &rows)
{
    // The script splits each line on tabs with a limit of -1, which keeps trailing empty cells so
    // column positions hold; a cell starting with '=' goes to write_number, and empty cells are
    // skipped.
    const QString script =
        QStringLiteral("use strict; use utf8; use Spreadsheet::WriteExcel; binmode STDIN, ':utf8';"
                       "my $b = Spreadsheet::WriteExcel->new($ARGV[0]) or die; my $s = "
                       "$b->add_worksheet('Price'); my $r = 0;"
                       "while (my $l = <STDIN>) { chomp $l; my $c = 0; for my $v (split /\\t/, $l, -1) {"
                       " if ($v =~ /^=(.*)$/) { $s->write_number($r, $c, $1) } elsif ($v ne '') { "
                       "$s->write_string($r, $c, $v) } $c++ }"
                       " $r++ } $b->close();");
    QProcess perl;
    perl.start(QStringLiteral("perl"), {QStringLiteral("-e"), script, path});
    // If perl cannot be started, the helper returns an empty path and does no other work.
    if (!perl.waitForStarted())
        return {};
    QString input;
    for (const QStringList &row : rows)
        input += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
    perl.write(input.toUtf8());
    // Closing the write channel gives perl end-of-input, which ends its while loop and lets it
    // close the workbook.
    perl.closeWriteChannel();
    perl.waitForFinished();
    // If the module cannot be loaded, perl exits non-zero and no file is written, so the test sees
    // an empty string.
    return perl.exitCode() == 0 && QFile::exists(path) ? path : QString();
}
