#pragma once

#include "documents/ReportData.h"
#include "documents/ReportLayout.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

class QPagedPaintDevice;
class QTextDocument;

// The report project: a text file naming each printed document and its layout file. The caller opens
// the project once, sets the named text parameters and hands over the data-module queries it has
// opened, then runs a report by name and gets the laid-out document to preview, print or save.
class ReportProject
{
public:
    // "detalix.rav": the project file name in the program directory and in the installed data.
    static QString fileName();
    // The project file to open: the program directory's own copy first, then the one beside the
    // executable, then the program's data directory. Empty when none exists.
    static QString locate(const QString &programDir, const QString &executableDir);

    // Reads the project file; throws UserError naming the file when it cannot be read.
    void open(const QString &projectFile);
    void close();
    bool isOpen() const { return !m_file.isEmpty(); }
    const QString &file() const { return m_file; }
    QStringList reportNames() const { return m_layouts.keys(); }

    void setParameter(const QString &name, const QString &text) { m_parameters.insert(name, text); }
    QString parameter(const QString &name) const { return m_parameters.value(name); }
    // Every parameter set, by name in alphabetical order (what `doc --params` prints).
    QStringList parameterNames() const
    {
        QStringList names = m_parameters.keys();
        names.sort();
        return names;
    }
    void clearParameters() { m_parameters.clear(); }
    void setQuery(const QString &name, ReportData data) { m_queries.insert(name, std::move(data)); }
    void clearQueries() { m_queries.clear(); }

    // Lays the named report out with the current parameters and queries. Throws UserError when the
    // project is not open, the report is unknown or its layout file cannot be read.
    std::unique_ptr<QTextDocument> execute(const QString &reportName) const;

    // Lays the document out on the device's pages (A4 portrait, narrow margins) and paints it there:
    // a printer, a PDF writer or the preview's printer.
    static void print(QTextDocument &document, QPagedPaintDevice &device);
    static void writePdf(QTextDocument &document, const QString &file);
    // An editable copy (OpenDocument text) for a word processor.
    static void writeOdf(QTextDocument &document, const QString &file);

private:
    QString m_file;
    QMap<QString, QString> m_layouts; // report name -> layout file path
    ReportLayout::Parameters m_parameters;
    ReportLayout::Queries m_queries;
};
