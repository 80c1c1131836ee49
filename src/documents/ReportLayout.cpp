/*
 * Expands a layout in two passes. expand cuts out each rows block and repeats its body per row of
 * the named query, and fillPlaceholders replaces every placeholder in each piece of text. The
 * RowContext passed down ties placeholders of the block's own query to the current row; elsewhere
 * they read row 0. Values are HTML-escaped after formatting, and query names match
 * case-insensitively.
 */
#include "documents/ReportLayout.h"

#include "documents/ReportData.h"
#include "shell/Regional.h"

#include <QRegularExpression>

namespace {

// Which block is being expanded and at which row. Default-constructed for text outside blocks.
struct RowContext
{
    QString query; // lower case; empty outside a rows block
    int row = 0;
};

const ReportData *findQuery(const ReportLayout::Queries &queries, const QString &name)
{
    for (auto it = queries.cbegin(); it != queries.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return &it.value();
    return nullptr;
}

// A missing or NULL value prints as empty before any format is applied. An unknown format falls
// through to plain text.
QString formatValue(const ReportData &data, int row, const QString &column, const QString &format)
{
    const QVariant v = data.value(row, column);
    if (!v.isValid() || v.isNull())
        return {};
    if (format == QLatin1String("money")) // a no-break space keeps an amount on one line of a narrow column
        return Regional::formatMoney(data.money(row, column)).replace(QLatin1Char(' '), QChar(0x00A0));
    if (format == QLatin1String("int"))
        return QString::number(v.toLongLong());
    if (format == QLatin1String("date"))
        return Regional::formatDate(data.date(row, column));
    return v.toString();
}

// Escaping comes first so the inserted <br> tags are not themselves escaped. CRLF is replaced
// before lone CR and LF so that it yields one break, not two.
QString escape(const QString &text)
{
    QString html = text.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\r'), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    return html;
}

QString fillPlaceholders(const QString &text, const ReportLayout::Parameters &parameters,
                         const ReportLayout::Queries &queries, const RowContext &context)
{
    // The name is any run without braces, pipe or whitespace; the optional format is the word
    // characters after a pipe. Spaces are allowed inside the braces.
    static const QRegularExpression placeholder(
        QStringLiteral(R"(\{\{\s*([^{}|\s]+)\s*(?:\|\s*(\w+)\s*)?\}\})"));
    QString out;
    qsizetype last = 0;
    auto it = placeholder.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        last = m.capturedEnd();
        const QString name = m.captured(1);
        // Lower-cased so that MONEY and money select the same format.
        const QString format = m.captured(2).toLower();
        if (name == QLatin1String("#")) {
            // Outside a block the row is 0, so {{#}} prints 1.
            out += QString::number(context.row + 1);
            continue;
        }
        const qsizetype dot = name.indexOf(QLatin1Char('.'));
        if (dot < 0) {
            out += escape(parameters.value(name));
            continue;
        }
        const QString queryName = name.left(dot);
        const ReportData *data = findQuery(queries, queryName);
        if (!data)
            continue;
        // Inside <!--rows queryInvoice1--> at row 3, {{queryInvoice1.PARTNAME}} reads row 3, while
        // {{queryInvoice.CL_NAME}} reads row 0.
        const int row = queryName.compare(context.query, Qt::CaseInsensitive) == 0 ? context.row : 0;
        out += escape(formatValue(*data, row, name.mid(dot + 1), format));
    }
    out += QStringView(text).mid(last);
    return out;
}

} // namespace

QString ReportLayout::expand(const QString &layout, const Parameters &parameters, const Queries &queries)
{
    // The body is matched lazily, so a block ends at the first closing marker after its opening
    // one.
    static const QRegularExpression block(
        QStringLiteral(R"(<!--\s*rows\s+(\w+)\s*-->(.*?)<!--\s*/rows\s*-->)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype last = 0;
    auto it = block.globalMatch(layout);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += fillPlaceholders(layout.mid(last, m.capturedStart() - last), parameters, queries, {});
        last = m.capturedEnd();
        const QString queryName = m.captured(1);
        const QString body = m.captured(2);
        // A block whose query was not opened, or has no rows, contributes nothing.
        if (const ReportData *data = findQuery(queries, queryName))
            for (int r = 0; r < data->rowCount(); ++r)
                out += fillPlaceholders(body, parameters, queries, {queryName, r});
    }
    out += fillPlaceholders(layout.mid(last), parameters, queries, {});
    return out;
}
